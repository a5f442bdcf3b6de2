// Byte streams. BFile is one; BMallocIO and BMemoryIO keep the bytes in memory.
#pragma once

#include <SupportDefs.h>

#include <vector>

class BDataIO {
public:
	virtual ~BDataIO() = default;

	// Bytes transferred (possibly fewer than asked), or a negative status.
	virtual ssize_t Read(void* buffer, size_t size) = 0;
	virtual ssize_t Write(const void* buffer, size_t size) = 0;

	// All of it or an error; running out of bytes early gives B_IO_ERROR.
	status_t ReadExactly(void* buffer, size_t size);
	status_t WriteExactly(const void* buffer, size_t size);
};

// A growing buffer to write into, and read back from the start.
class BMallocIO : public BDataIO {
public:
	ssize_t Read(void* buffer, size_t size) override;
	ssize_t Write(const void* buffer, size_t size) override;

	const void* Buffer() const { return fData.data(); }
	size_t BufferLength() const { return fData.size(); }

private:
	std::vector<char> fData;
	size_t fReadPosition = 0;
};

// Reads a fixed block of memory that the caller keeps alive; never writes.
class BMemoryIO : public BDataIO {
public:
	BMemoryIO(const void* data, size_t size);

	ssize_t Read(void* buffer, size_t size) override;
	ssize_t Write(const void* buffer, size_t size) override;

private:
	const char* fData;
	size_t fSize;
	size_t fPosition = 0;
};
