/*
 * Makes directory paths, walks a directory's entries and thins out files by name, reporting
 * failures as statuses translated from errno. The thinning gathers names through the walk and
 * unlinks only once it has ended, so entries are not removed under a running listing.
 */
#include <Directory.h>

#include <SystemCalls.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <vector>

status_t create_directory(const char* path, mode_t mode)
{
	if (path == nullptr || path[0] != '/')
		return B_BAD_VALUE;
	// Mostly it is there already: one look instead of a mkdir a level.
	struct stat status;
	if (sys::fstatat(AT_FDCWD, path, &status, 0) == 0 && S_ISDIR(status.st_mode))
		return B_OK;
	const std::string whole(path);
	// For "/a/b" the first slash found is at 2, giving "/a"; the next search finds none, and
	// substr then yields the whole path.
	for (size_t slash = whole.find('/', 1); ; slash = whole.find('/', slash + 1)) {
		std::string part = whole.substr(0, slash);
		// EEXIST also covers a plain file of that name; the closing fstatat tells that apart.
		if (sys::mkdir(part.c_str(), mode) != 0 && errno != EEXIST)
			return status_from_errno(errno);
		if (slash == std::string::npos)
			break;
	}
	if (sys::fstatat(AT_FDCWD, path, &status, 0) != 0)
		return status_from_errno(errno);
	return S_ISDIR(status.st_mode) ? B_OK : B_NOT_A_DIRECTORY;
}

static bool ends_with(const char* name, const char* suffix)
{
	const size_t length = strlen(name);
	const size_t suffixLength = strlen(suffix);
	return length > suffixLength && strcmp(name + length - suffixLength, suffix) == 0;
}

status_t for_each_entry(int directoryFd, const std::function<void(const dirent&)>& visit)
{
	const int fd = sys::dup(directoryFd);
	if (fd < 0)
		return status_from_errno(errno);
	DIR* directory = sys::fdopendir(fd);
	if (directory == nullptr) {
		const status_t status = status_from_errno(errno);
		sys::close(fd);
		return status;
	}
	status_t status = B_OK;
	for (;;) {
		// readdir returns null both at the end and on failure; only errno cleared before each
		// call, since visit may set it, tells which.
		errno = 0;
		const struct dirent* entry = sys::readdir(directory);
		if (entry == nullptr) {
			if (errno != 0)
				status = status_from_errno(errno);
			break;
		}
		visit(*entry);
	}
	closedir(directory);
	return status;
}

status_t keep_last_files(const char* path, const char* suffix, size_t kept)
{
	const int directoryFd = sys::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (directoryFd < 0)
		return status_from_errno(errno);
	std::vector<std::string> names;
	status_t status = for_each_entry(directoryFd, [&](const dirent& entry) {
		// Some file systems leave the kind unknown; a folder then refuses
		// to be unlinked.
		const bool file = entry.d_type == DT_REG || entry.d_type == DT_UNKNOWN;
		if (file && ends_with(entry.d_name, suffix))
			names.push_back(entry.d_name);
	});
	std::sort(names.begin(), names.end());
	// Adding to i avoids unsigned wraparound when fewer than kept exist: 5 names with kept 2 lose
	// indexes 0 to 2. A failed listing removes nothing.
	for (size_t i = 0; status == B_OK && i + kept < names.size(); i++) {
		if (sys::unlinkat(directoryFd, names[i].c_str(), 0) != 0 && errno != ENOENT)
			status = status_from_errno(errno);
	}
	sys::close(directoryFd);
	return status;
}
