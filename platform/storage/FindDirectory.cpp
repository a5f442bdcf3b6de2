#include <FindDirectory.h>

#include <Directory.h>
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

// Settings and state are private to their user.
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

// A relative XDG_CONFIG_HOME or XDG_STATE_HOME is to be ignored, as the base
// directory rules say.
static status_t base_directory(directory_which which, std::string* path)
{
	const bool settings = which == B_COMMON_SETTINGS_DIRECTORY;
	const char* variable = getenv(settings ? "XDG_CONFIG_HOME" : "XDG_STATE_HOME");
	if (is_absolute(variable)) {
		path->assign(variable);
		return B_OK;
	}
	status_t status = home_directory(path);
	if (status == B_OK)
		path->append(settings ? "/.config" : "/.local/state");
	return status;
}

// Linux has one tree for all volumes, so the volume changes nothing. A
// fresh account has no ~/.config yet: a settings file must still be
// writable there, so the directory is made whether or not it was asked for.
status_t find_directory(directory_which which, BPath* path, bool, BVolume*)
{
	if (path == nullptr
		|| (which != B_COMMON_SETTINGS_DIRECTORY && which != B_USER_STATE_DIRECTORY)) {
		return B_BAD_VALUE;
	}
	std::string directory;
	status_t status = base_directory(which, &directory);
	if (status == B_OK)
		status = create_directory(directory.c_str(), kSettingsMode);
	if (status != B_OK)
		return status;
	return path->SetTo(directory.c_str());
}
