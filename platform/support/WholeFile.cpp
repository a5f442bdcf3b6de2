#include "WholeFile.h"

#include "Errors.h"
#include "SystemCalls.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

status_t read_whole_file(const std::string& path, std::string* content)
{
	int fd = sys::open(path.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return status_from_errno(errno);
	// Room for the whole file at once: a process that reads the indexes
	// once pays for every new page it touches, and a string grown by
	// appends touches about twice as many, copying as it goes.
	struct stat file;
	if (sys::fstat(fd, &file) == 0 && S_ISREG(file.st_mode) && file.st_size > 0)
		content->reserve(content->size() + static_cast<size_t>(file.st_size));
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
