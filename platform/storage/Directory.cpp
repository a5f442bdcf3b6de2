/*
 * Makes a path level by level from the root, after one look for the common case that it already
 * stands.
 */
#include <Directory.h>

#include <SystemCalls.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>

status_t create_directory(const char* path, mode_t mode)
{
	if (path == nullptr || path[0] != '/')
		return B_BAD_VALUE;
	// Mostly it is there already: one look instead of a mkdir a level.
	struct stat status;
	if (sys::fstatat(AT_FDCWD, path, &status, 0) == 0 && S_ISDIR(status.st_mode))
		return B_OK;
	const std::string whole(path);
	// For "/a/b" the parts are "/a" and then "/a/b", as substr with npos takes the whole path.
	for (size_t slash = whole.find('/', 1); ; slash = whole.find('/', slash + 1)) {
		std::string part = whole.substr(0, slash);
		if (sys::mkdir(part.c_str(), mode) != 0 && errno != EEXIST)
			return status_from_errno(errno);
		if (slash == std::string::npos)
			break;
	}
	// EEXIST may also have come from a plain file of that name.
	if (sys::fstatat(AT_FDCWD, path, &status, 0) != 0)
		return status_from_errno(errno);
	return S_ISDIR(status.st_mode) ? B_OK : B_NOT_A_DIRECTORY;
}
