// PlainArray: a growing array of plain values (bytes, offsets), kept with
// realloc. A large one grows where it is (the C library moves its pages
// instead of copying them), so a message of many values never holds two
// copies of a buffer while it grows.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

template<typename T>
class PlainArray {
	static_assert(std::is_trivially_copyable_v<T>);

public:
	PlainArray() = default;
	PlainArray(const PlainArray& other) { Append(other.fData, other.fSize); }
	PlainArray(PlainArray&& other) noexcept
		:
		fData(std::exchange(other.fData, nullptr)),
		fSize(std::exchange(other.fSize, 0)),
		fCapacity(std::exchange(other.fCapacity, 0))
	{
	}
	PlainArray& operator=(PlainArray other) noexcept
	{
		std::swap(fData, other.fData);
		std::swap(fSize, other.fSize);
		std::swap(fCapacity, other.fCapacity);
		return *this;
	}
	~PlainArray() { free(fData); }

	size_t Size() const { return fSize; }
	const T* Data() const { return fData; }
	const T& operator[](size_t index) const { return fData[index]; }
	T& operator[](size_t index) { return fData[index]; }
	const T& Last() const { return fData[fSize - 1]; }

	// False when there is no memory for them; nothing is added then.
	bool Append(const T* values, size_t count)
	{
		if (count == 0)
			return true;
		if (count > fCapacity - fSize && !_Grow(count))
			return false;
		memcpy(fData + fSize, values, count * sizeof(T));
		fSize += count;
		return true;
	}

	bool Append(const T& value) { return Append(&value, 1); }

	void Truncate(size_t size)
	{
		if (size < fSize)
			fSize = size;
	}

	// Moves what follows the first `count` values to the front, and gives
	// back the room the array no longer needs.
	void EraseFront(size_t count)
	{
		memmove(fData, fData + count, (fSize - count) * sizeof(T));
		fSize -= count;
		if (fSize <= fCapacity / 2)
			_Reallocate(fSize);
	}

private:
	bool _Grow(size_t count)
	{
		size_t needed = fSize + count;
		if (needed < fSize || needed > SIZE_MAX / sizeof(T) / 2)
			return false;
		return _Reallocate(fCapacity * 2 > needed ? fCapacity * 2 : needed);
	}

	bool _Reallocate(size_t capacity)
	{
		if (capacity == 0) {
			free(fData);
			fData = nullptr;
			fCapacity = 0;
			return true;
		}
		T* data = static_cast<T*>(realloc(fData, capacity * sizeof(T)));
		if (data == nullptr)
			return false;
		fData = data;
		fCapacity = capacity;
		return true;
	}

	T* fData = nullptr;
	size_t fSize = 0;
	size_t fCapacity = 0;
};
