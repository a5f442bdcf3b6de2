// The platform's own commands (mimeset) live in the bin/ directory beside
// the platform library, in the build tree and after installing alike. When
// the library is loaded it puts that directory first on PATH, so that a
// command line naming just "mimeset" runs ours. A missing mimeset would make
// every detection fail; it is said once, here, instead.

#include <dlfcn.h>
#include <libgen.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// The install layout keeps bin/ and lib/ side by side.
static const char* const kToolsBesideLibrary = "/../bin";

static std::string platform_tools_directory()
{
	Dl_info info;
	if (dladdr(reinterpret_cast<void*>(&platform_tools_directory), &info) == 0
		|| info.dli_fname == nullptr) {
		return std::string();
	}
	std::string library(info.dli_fname);
	return std::string(dirname(library.data())) + kToolsBesideLibrary;
}

static bool on_path(const char* command)
{
	const char* path = getenv("PATH");
	std::string directories(path != nullptr ? path : "");
	size_t start = 0;
	while (start <= directories.size()) {
		size_t end = directories.find(':', start);
		if (end == std::string::npos)
			end = directories.size();
		std::string candidate = directories.substr(start, end - start) + "/" + command;
		if (access(candidate.c_str(), X_OK) == 0)
			return true;
		start = end + 1;
	}
	return false;
}

__attribute__((constructor)) static void put_platform_tools_on_path()
{
	std::string tools = platform_tools_directory();
	if (!tools.empty() && access((tools + "/mimeset").c_str(), X_OK) == 0) {
		const char* path = getenv("PATH");
		std::string newPath = tools + (path != nullptr && *path != '\0' ? ":" + std::string(path) : "");
		setenv("PATH", newPath.c_str(), 1);
		return;
	}
	if (!on_path("mimeset")) {
		fprintf(stderr, "Tailwright: the mimeset command is missing (looked in %s and on PATH);"
			" file types cannot be detected.\n", tools.c_str());
	}
}
