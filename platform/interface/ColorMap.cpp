/*
 * Builds the 256 colours at compile time and turns index pixels into RGBA by looking each one up.
 */
#include <ColorMap.h>

static constexpr int kCubeSide = 6;
static constexpr int kCubeSize = kCubeSide * kCubeSide * kCubeSide;
// 255 - 216 = 39 greys, which fill the gap between the cube and the transparent index.
static constexpr int kGreyCount = B_TRANSPARENT_MAGIC_CMAP8 - kCubeSize;

static constexpr color_map make_system_colors()
{
	color_map map{};
	for (int index = 0; index < kCubeSize; index++) {
		// The index is read as three base-6 digits: 137 gives 3, 4, 5, so the colour is 153, 204,
		// 255.
		const int red = index / (kCubeSide * kCubeSide);
		const int green = index / kCubeSide % kCubeSide;
		const int blue = index % kCubeSide;
		map.color_list[index] = {uint8(red * 51), uint8(green * 51), uint8(blue * 51), 255};
	}
	for (int i = 0; i < kGreyCount; i++) {
		// Adding half the divisor rounds to nearest: i = 0 gives 275 / 40 = 6, i = 38 gives 9965 /
		// 40 = 249.
		const uint8 level = uint8(((i + 1) * 255 + (kGreyCount + 1) / 2) / (kGreyCount + 1));
		map.color_list[kCubeSize + i] = {level, level, level, 255};
	}
	map.color_list[B_TRANSPARENT_MAGIC_CMAP8] = {255, 255, 255, 0};
	return map;
}

static constexpr color_map kSystemColors = make_system_colors();

const color_map* system_colors()
{
	return &kSystemColors;
}

// The caller provides 4 * count bytes at rgba; a uint8 index cannot leave the table.
void cmap8_to_rgba(const uint8* pixels, size_t count, uint8* rgba)
{
	for (size_t i = 0; i < count; i++) {
		const rgb_color& color = kSystemColors.color_list[pixels[i]];
		rgba[4 * i] = color.red;
		rgba[4 * i + 1] = color.green;
		rgba[4 * i + 2] = color.blue;
		rgba[4 * i + 3] = color.alpha;
	}
}
