// PixelScale: the display's scale (ScreenScale.h) as the drivers use it: the
// program's coordinates, frames and points alike, stay in its own units, and
// the drivers map them to the screen's pixels and back. Screen points are
// units too: at a scale of 2 the unit point (300, 200) is the pixel
// (600, 400), so a saved position means the same place on the screen.
//
// Threading: set once on the display thread while it connects, before
// DisplayThread::Start() returns to anyone; read on any thread after.
#pragma once

class PixelScale {
public:
	static void Set(float scale);
	static float Factor();
	// The nearest pixel.
	static int Pixels(float units);
	static float Units(int pixels);
};
