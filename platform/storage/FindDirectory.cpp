#include <FindDirectory.h>

#include <Path.h>
#include <SystemCalls.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Settings are private to their user.
static constexpr mode_t kSettingsMode = 0700;

static bool is_absolute(const char* path)
{
	return path != nullptr && path[0] == '/';
}

static status_t home_directory(std::string* home)
{
	const char* variable = getenv("HOME");
	if (is_absolute(variable)) {
		home->assign(variable);
		return B_OK;
	}
	struct passwd entry;
	struct passwd* found = nullptr;
	std::vector<char> buffer(16384);
	int error = sys::getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found);
	if (error != 0)
		return status_from_errno(error);
	if (found == nullptr || !is_absolute(found->pw_dir))
		return B_ENTRY_NOT_FOUND;
	home->assign(found->pw_dir);
	return B_OK;
}

// A relative XDG_CONFIG_HOME is to be ignored, as the base directory rules say.
static status_t settings_directory(std::string* path)
{
	const char* configHome = getenv("XDG_CONFIG_HOME");
	if (is_absolute(configHome)) {
		path->assign(configHome);
		return B_OK;
	}
	status_t status = home_directory(path);
	if (status == B_OK)
		path->append("/.config");
	return status;
}

// Each missing directory on the way is made; what is there is kept as it is.
static status_t make_directories(const std::string& path)
{
	for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
		std::string part = path.substr(0, slash);
		if (sys::mkdir(part.c_str(), kSettingsMode) != 0 && errno != EEXIST)
			return status_from_errno(errno);
		if (slash == std::string::npos)
			break;
	}
	struct stat status;
	if (sys::fstatat(AT_FDCWD, path.c_str(), &status, 0) != 0)
		return status_from_errno(errno);
	return S_ISDIR(status.st_mode) ? B_OK : B_NOT_A_DIRECTORY;
}

// Linux has one tree for all volumes, so the volume changes nothing. A
// fresh account has no ~/.config yet: a settings file must still be
// writable there, so the directory is made whether or not it was asked for.
status_t find_directory(directory_which which, BPath* path, bool, BVolume*)
{
	if (path == nullptr || which != B_COMMON_SETTINGS_DIRECTORY)
		return B_BAD_VALUE;
	std::string directory;
	status_t status = settings_directory(&directory);
	if (status == B_OK)
		status = make_directories(directory);
	if (status != B_OK)
		return status;
	return path->SetTo(directory.c_str());
}
