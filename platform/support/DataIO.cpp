/*
 * Supplies the "all or an error" transfers on top of any stream's Read() and Write(), and the two
 * in-memory streams. ReadExactly() and WriteExactly() share one loop that repeats partial
 * transfers, so a stream only has to report how much it moved.
 */
#include <DataIO.h>

#include <algorithm>
#include <cstring>

// Calls `transfer(done, left)` until `size` bytes have moved.
template<typename Transfer>
static status_t transfer_exactly(size_t size, Transfer transfer)
{
	size_t done = 0;
	while (done < size) {
		ssize_t moved = transfer(done, size - done);
		if (moved < 0)
			return static_cast<status_t>(moved);
		// No progress counts as an error, since repeating the call could loop forever. A size of 0
		// never gets here and succeeds at once.
		if (moved == 0)
			return B_IO_ERROR;
		done += moved;
	}
	return B_OK;
}

status_t BDataIO::ReadExactly(void* buffer, size_t size)
{
	char* bytes = static_cast<char*>(buffer);
	return transfer_exactly(size,
		[&](size_t done, size_t left) { return Read(bytes + done, left); });
}

status_t BDataIO::WriteExactly(const void* buffer, size_t size)
{
	const char* bytes = static_cast<const char*>(buffer);
	return transfer_exactly(size,
		[&](size_t done, size_t left) { return Write(bytes + done, left); });
}

ssize_t BMallocIO::Read(void* buffer, size_t size)
{
	// The position never passes the end, so the subtraction cannot wrap. At the end the count is
	// 0.
	size_t count = std::min(size, fData.size() - fReadPosition);
	if (count > 0)
		memcpy(buffer, fData.data() + fReadPosition, count);
	fReadPosition += count;
	return static_cast<ssize_t>(count);
}

ssize_t BMallocIO::Write(const void* buffer, size_t size)
{
	const char* bytes = static_cast<const char*>(buffer);
	// Appends at the end, wherever reading has got to.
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
