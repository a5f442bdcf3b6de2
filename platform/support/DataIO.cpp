#include <DataIO.h>

#include <algorithm>
#include <cstring>

status_t BDataIO::ReadExactly(void* buffer, size_t size)
{
	char* bytes = static_cast<char*>(buffer);
	while (size > 0) {
		ssize_t got = Read(bytes, size);
		if (got < 0)
			return static_cast<status_t>(got);
		if (got == 0)
			return B_IO_ERROR;
		bytes += got;
		size -= got;
	}
	return B_OK;
}

status_t BDataIO::WriteExactly(const void* buffer, size_t size)
{
	const char* bytes = static_cast<const char*>(buffer);
	while (size > 0) {
		ssize_t put = Write(bytes, size);
		if (put < 0)
			return static_cast<status_t>(put);
		if (put == 0)
			return B_IO_ERROR;
		bytes += put;
		size -= put;
	}
	return B_OK;
}

ssize_t BMallocIO::Read(void* buffer, size_t size)
{
	size_t count = std::min(size, fData.size() - fReadPosition);
	if (count > 0)
		memcpy(buffer, fData.data() + fReadPosition, count);
	fReadPosition += count;
	return static_cast<ssize_t>(count);
}

ssize_t BMallocIO::Write(const void* buffer, size_t size)
{
	const char* bytes = static_cast<const char*>(buffer);
	fData.insert(fData.end(), bytes, bytes + size);
	return static_cast<ssize_t>(size);
}

BMemoryIO::BMemoryIO(const void* data, size_t size)
	:
	fData(static_cast<const char*>(data)),
	fSize(size)
{
}

ssize_t BMemoryIO::Read(void* buffer, size_t size)
{
	size_t count = std::min(size, fSize - fPosition);
	if (count > 0)
		memcpy(buffer, fData + fPosition, count);
	fPosition += count;
	return static_cast<ssize_t>(count);
}

ssize_t BMemoryIO::Write(const void*, size_t)
{
	return B_NOT_ALLOWED;
}
