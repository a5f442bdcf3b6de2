// PNG files of icons: 8-bit RGBA, unfiltered rows, one zlib stream.
#pragma once

#include <SupportDefs.h>

#include <string>
#include <vector>

// `rgba` holds width * height pixels of red, green, blue and alpha, row by row.
bool write_png(const std::string& path, int32 width, int32 height,
	const std::vector<uint8>& rgba, std::string* error);
