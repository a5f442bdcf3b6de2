/*
 * Creates or reuses a directory that only the current user can enter. Both public functions choose
 * a location and leave the making and checking to private_directory(); they differ in what happens
 * without XDG_RUNTIME_DIR.
 */
#include <RuntimeDirectory.h>

#include <SystemCalls.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// $XDG_RUNTIME_DIR, or nullptr when it is unset or empty.
static const char* xdg_runtime_dir()
{
	const char* runtime = getenv("XDG_RUNTIME_DIR");
	return runtime != nullptr && runtime[0] != '\0' ? runtime : nullptr;
}

static status_t private_directory(const std::string& directory, std::string* path)
{
	// An existing directory is fine at this point, because the checks below apply to old and new
	// alike.
	if (sys::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST)
		return status_from_errno(errno);
	struct stat status;
	// Does not follow a link, so a link fails the directory test below.
	if (sys::fstatat(AT_FDCWD, directory.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
		return status_from_errno(errno);
	// 077 covers all group and other bits: mode 0750 leaves 050 and is refused.
	if (!S_ISDIR(status.st_mode) || status.st_uid != getuid() || (status.st_mode & 077) != 0)
		return B_NOT_ALLOWED;
	*path = directory;
	return B_OK;
}

status_t private_runtime_directory(const char* name, std::string* path)
{
	const char* runtime = xdg_runtime_dir();
	if (runtime != nullptr)
		return private_directory(std::string(runtime) + "/" + name, path);
	// /tmp is shared between users, so the uid keeps their names apart.
	return private_directory(std::string("/tmp/") + name + "-" + std::to_string(getuid()), path);
}

status_t private_xdg_runtime_directory(const char* name, std::string* path)
{
	const char* runtime = xdg_runtime_dir();
	if (runtime == nullptr)
		return B_NAME_NOT_FOUND;
	return private_directory(std::string(runtime) + "/" + name, path);
}
