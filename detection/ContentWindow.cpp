#include "ContentWindow.h"

#include <SystemCalls.h>

#include <algorithm>
#include <cerrno>

ContentWindow::ContentWindow(int fd)
	:
	fFd(fd),
	fRead(false),
	fFailed(false)
{
}

std::string_view ContentWindow::Head(size_t length)
{
	_Read();
	return std::string_view(fBytes).substr(0, std::min(length, fBytes.size()));
}

bool ContentWindow::Failed()
{
	_Read();
	return fFailed;
}

void ContentWindow::_Read()
{
	if (fRead)
		return;
	fRead = true;
	fBytes.resize(kLimit);
	size_t filled = 0;
	while (filled < kLimit) {
		ssize_t got = sys::pread(fFd, fBytes.data() + filled, kLimit - filled, filled);
		if (got < 0 && errno == EINTR)
			continue;
		fFailed = got < 0;
		if (got <= 0)
			break;
		filled += got;
	}
	fBytes.resize(fFailed ? 0 : filled);
}
