// The platform's fixed 8-bit colour map: what a B_CMAP8 pixel's index means.
//
// Indices 0-215 form a 6 x 6 x 6 colour cube, index = 36 * r + 6 * g + b with
// each of r, g, b from 0 to 5 standing for 0, 51, 102, 153, 204 or 255: 0 is
// black, 215 white, 180 red, 30 green, 5 blue. Indices 216-254 are a ramp of
// 39 greys between them, from dark (6) to light (249), index 216 + i holding
// (i + 1) * 255 / 40 rounded. Index 255 is B_TRANSPARENT_MAGIC_CMAP8: white
// with alpha 0, the background of icons. All other colours are opaque.
#pragma once

#include <GraphicsDefs.h>

struct color_map {
	rgb_color color_list[256];
};

const color_map* system_colors();

// Four bytes for each pixel, red, green, blue and alpha, as PNG files and
// toolkit images want them.
void cmap8_to_rgba(const uint8* pixels, size_t count, uint8* rgba);
