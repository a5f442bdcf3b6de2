#include "PlatformCommand.h"

#include <InstallDirectory.h>
#include <SystemCalls.h>

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

// The helpers' directory resolved, as PATH would name it; empty when unknown.
const std::string& helpers_directory()
{
	static const std::string resolved = [] {
		char canonical[PATH_MAX];
		std::string found = install_directory(InstallDirectory::kHelpers);
		if (found.empty() || sys::realpath(found.c_str(), canonical) == nullptr)
			return std::string();
		return std::string(canonical);
	}();
	return resolved;
}

bool names_directory(const std::string& path, const std::string& directory)
{
	return (":" + path + ":").find(":" + directory + ":") != std::string::npos;
}

// The directories looked in, in order, as PATH lists them.
std::string search_path()
{
	const char* variable = getenv("PATH");
	std::string path = variable != nullptr ? variable : "";
	const std::string& helpers = helpers_directory();
	if (helpers.empty() || names_directory(path, helpers))
		return path;
	return path.empty() ? helpers : helpers + ":" + path;
}

bool is_program(const std::string& candidate)
{
	struct stat status;
	return sys::access(candidate.c_str(), X_OK) == 0
		&& sys::fstatat(AT_FDCWD, candidate.c_str(), &status, 0) == 0 && S_ISREG(status.st_mode);
}

// As a shell looks a name up, but for an empty entry: to a shell the
// working directory, whose files are not ours to run.
bool find_on(const std::string& directories, const char* name, std::string* path)
{
	size_t start = 0;
	while (start <= directories.size()) {
		size_t end = directories.find(':', start);
		if (end == std::string::npos)
			end = directories.size();
		std::string candidate = directories.substr(start, end - start) + "/" + name;
		if (end > start && is_program(candidate)) {
			*path = candidate;
			return true;
		}
		start = end + 1;
	}
	return false;
}

void say_missing(const char* name)
{
	static std::once_flag sSaid;
	std::call_once(sSaid, [&] {
		fprintf(stderr, "Tailwright: the %s command is missing (looked in %s and on PATH);"
			" file types cannot be detected.\n", name,
			install_directory(InstallDirectory::kHelpers).c_str());
	});
}

}  // namespace

status_t find_platform_command(const char* name, std::string* path)
{
	if (find_on(search_path(), name, path))
		return B_OK;
	say_missing(name);
	return B_ENTRY_NOT_FOUND;
}
