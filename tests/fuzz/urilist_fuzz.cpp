// parse_uri_list turns any bytes into local paths: each absolute and without
// a NUL, and no more of them than the list has lines.
#include <driver/UriList.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const char* bytes = reinterpret_cast<const char*>(data);
	std::vector<std::string> paths = parse_uri_list(bytes, size, "myhost");
	const size_t lines = static_cast<size_t>(std::count(bytes, bytes + size, '\n')) + 1;
	if (paths.size() > lines)
		abort();
	for (const std::string& path : paths) {
		if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos)
			abort();
	}
	return 0;
}
