/*
 * Converts between units and pixels with one factor shared program-wide, which is 1 until it is
 * set.
 */
#include "PixelScale.h"

#include <cmath>

namespace {

float gScale = 1;

}  // namespace

void PixelScale::Set(float scale)
{
	gScale = scale;
}

float PixelScale::Factor()
{
	return gScale;
}

int PixelScale::Pixels(float units)
{
	return static_cast<int>(std::lround(units * gScale));
}

float PixelScale::Units(int pixels)
{
	return pixels / gScale;
}
