// Colours and pixel formats of views, bitmaps and icons.
#pragma once

#include <SupportDefs.h>

struct rgb_color {
	uint8 red;
	uint8 green;
	uint8 blue;
	uint8 alpha;
};

// How the bytes of a bitmap or icon hold its pixels.
enum color_space {
	B_CMAP8 = 0x0004,  // one byte a pixel: an index into system_colors() (ColorMap.h)
};

// The sides of the square icons of files and applications, in pixels.
enum icon_size {
	B_MINI_ICON = 16,
	B_LARGE_ICON = 32,
};

// The CMAP8 index of a pixel that is not drawn: icon backgrounds.
constexpr uint8 B_TRANSPARENT_MAGIC_CMAP8 = 0xff;
