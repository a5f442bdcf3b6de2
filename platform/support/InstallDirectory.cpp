/*
 * Finds the programs' and helpers' directories from the path of the file that holds this code. The
 * holder's directory tells which of the two layouts applies, and the answer is worked out on first
 * use and kept for the life of the process.
 */
#include <InstallDirectory.h>

#include <SystemCalls.h>

#include <dlfcn.h>
#include <limits.h>
#include <link.h>

namespace {

const std::string kHelpersDir = TW_PRIVATE_DIR;
const std::string kProgramsDir = TW_PROGRAMS_DIR;
const std::string kRootFromHelpers = TW_ROOT_FROM_PRIVATE_DIR;

// The file this code was loaded from: a shared object as the loader found
// it, otherwise the program itself. Empty when neither can be told.
std::string holder_path()
{
	Dl_info info;
	link_map* map = nullptr;
	// The loader leaves l_name empty for the main program, which is then found through /proc.
	if (dladdr1(reinterpret_cast<void*>(&holder_path), &info, reinterpret_cast<void**>(&map),
			RTLD_DL_LINKMAP) != 0
		&& map != nullptr && map->l_name != nullptr && map->l_name[0] != '\0') {
		return map->l_name;
	}
	char path[PATH_MAX];
	ssize_t length = sys::readlink("/proc/self/exe", path, sizeof(path));
	// readlink() adds no NUL and cuts a long path silently, so a full buffer counts as failure.
	if (length <= 0 || length == sizeof(path))
		return std::string();
	return std::string(path, length);
}

struct Directories {
	std::string programs;
	std::string helpers;
};

Directories find_directories()
{
	std::string holder = holder_path();
	size_t slash = holder.rfind('/');
	if (slash == std::string::npos)
		return Directories();
	std::string directory = holder.substr(0, slash);
	// The leading slash makes whole components match: "/opt/mylib/tailwright" does not end in
	// "/lib/tailwright".
	const std::string suffix = "/" + kHelpersDir;
	bool inHelpers = directory.size() >= suffix.size()
		&& directory.compare(directory.size() - suffix.size(), suffix.size(), suffix) == 0;
	if (inHelpers)
		return {directory + "/" + kRootFromHelpers + "/" + kProgramsDir, directory};
	return {directory + "/../" + kProgramsDir, directory + "/../" + kHelpersDir};
}

const Directories& directories()
{
	static const Directories found = find_directories();
	return found;
}

}  // namespace

std::string install_directory(InstallDirectory directory)
{
	return directory == InstallDirectory::kPrograms ? directories().programs
		: directories().helpers;
}

std::string installed_path(InstallDirectory directory, const char* leaf)
{
	std::string found = install_directory(directory);
	return found.empty() ? leaf : found + "/" + leaf;
}
