#include "WholeFile.h"

#include "Errors.h"
#include "SystemCalls.h"

#include <cerrno>
#include <fcntl.h>

status_t read_whole_file(const std::string& path, std::string* content)
{
	int fd = sys::open(path.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return status_from_errno(errno);
	status_t status = B_OK;
	char buffer[16384];
	while (true) {
		ssize_t length = sys::retried([&] { return sys::read(fd, buffer, sizeof(buffer)); });
		if (length <= 0) {
			status = length < 0 ? status_from_errno(errno) : B_OK;
			break;
		}
		content->append(buffer, length);
	}
	sys::close(fd);
	return status;
}
