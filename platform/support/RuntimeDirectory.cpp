#include <RuntimeDirectory.h>

#include <SystemCalls.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static std::string runtime_directory(const char* name)
{
	const char* runtime = getenv("XDG_RUNTIME_DIR");
	if (runtime != nullptr && runtime[0] != '\0')
		return std::string(runtime) + "/" + name;
	return std::string("/tmp/") + name + "-" + std::to_string(getuid());
}

status_t private_runtime_directory(const char* name, std::string* path)
{
	std::string directory = runtime_directory(name);
	if (sys::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST)
		return status_from_errno(errno);
	struct stat status;
	if (sys::fstatat(AT_FDCWD, directory.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
		return status_from_errno(errno);
	if (!S_ISDIR(status.st_mode) || status.st_uid != getuid() || (status.st_mode & 077) != 0)
		return B_NOT_ALLOWED;
	*path = directory;
	return B_OK;
}
