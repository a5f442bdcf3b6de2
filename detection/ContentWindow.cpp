/*
 * Serves the start of a file from one growing buffer: every question goes through _ReadTo, which
 * extends the buffer and remembers the end or a failure for good.
 */
#include "ContentWindow.h"

#include <SystemCalls.h>

#include <algorithm>
#include <cerrno>

// Reads go in steps of this much, so that growing questions cost few calls.
static constexpr size_t kStep = 16 * 1024;

ContentWindow::ContentWindow(int fd)
	:
	fFd(fd),
	fAtEnd(false),
	fFailed(false)
{
}

// The view lasts until a longer request grows the buffer, which may move it.
std::string_view ContentWindow::Head(size_t length)
{
	length = std::min(length, kLimit);
	_ReadTo(length);
	return std::string_view(fBytes).substr(0, std::min(length, fBytes.size()));
}

bool ContentWindow::Failed()
{
	_ReadTo(1);
	return fFailed;
}

void ContentWindow::_ReadTo(size_t length)
{
	if (fAtEnd || fBytes.size() >= length)
		return;
	// Rounded up to whole steps: 20000 bytes asked for means 32768 read.
	size_t wanted = std::min(kLimit, (length + kStep - 1) / kStep * kStep);
	size_t filled = fBytes.size();
	fBytes.resize(wanted);
	while (filled < wanted) {
		ssize_t got = sys::retried(
			[&] { return sys::pread(fFd, fBytes.data() + filled, wanted - filled, filled); });
		if (got <= 0) {
			fAtEnd = true;
			fFailed = got < 0;
			break;
		}
		filled += got;
	}
	fBytes.resize(fFailed ? 0 : filled);
	if (filled == kLimit)
		fAtEnd = true;
}
