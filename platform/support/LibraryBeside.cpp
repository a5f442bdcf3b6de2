/*
 * Builds paths relative to the directory of the library that contains this code, which dladdr()
 * finds from the address of one of its functions.
 */
#include <LibraryBeside.h>

#include <dlfcn.h>

std::string library_beside_platform(const char* leaf)
{
	Dl_info info;
	if (dladdr(reinterpret_cast<void*>(&library_beside_platform), &info) == 0
		|| info.dli_fname == nullptr) {
		return leaf;
	}
	std::string path = info.dli_fname;
	size_t slash = path.rfind('/');
	if (slash == std::string::npos)
		return leaf;
	// The slash is kept: "/usr/lib/libx.so" gives "/usr/lib/" + leaf.
	return path.substr(0, slash + 1) + leaf;
}

std::string program_beside_platform(const char* name)
{
	std::string library = library_beside_platform("");
	if (library.empty())
		return name;
	return library + TW_PROGRAMS_FROM_LIBRARY "/" + name;
}
