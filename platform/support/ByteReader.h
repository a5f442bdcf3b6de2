// ByteReader: a cursor over bytes that never moves past their end. A read
// takes what it asks for, or nothing when too few bytes are left.
#pragma once

#include <ByteOrder.h>

class ByteReader {
public:
	ByteReader(const char* data, size_t size) : fData(data), fLeft(size) {}

	bool ReadBytes(size_t count, const char** bytes)
	{
		if (count > fLeft)
			return false;
		*bytes = fData;
		fData += count;
		fLeft -= count;
		return true;
	}

	// Little-endian.
	bool ReadUint32(uint32* value)
	{
		const char* bytes;
		if (!ReadBytes(4, &bytes))
			return false;
		*value = static_cast<uint32>(read_little_endian(bytes, 4));
		return true;
	}

	size_t Left() const { return fLeft; }
	bool AtEnd() const { return fLeft == 0; }

private:
	const char* fData;
	size_t fLeft;
};
