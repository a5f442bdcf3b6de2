// DisplayDriver: what the interface kit asks of the display as a whole.
// The build picks the implementation (FltkDisplayDriver.cpp); no caller
// sees the toolkit behind it.
//
// Threading: any thread.
#pragma once

#include <Point.h>
#include <SupportDefs.h>

class DisplayDriver {
public:
	// Connects on the first call and starts the display's thread; every
	// call gives the status of that first one.
	static status_t Connect();
	// The pointer's position on the screen and the mouse buttons held down,
	// as the X server has them now.
	static status_t GetPointer(BPoint* where, uint32* buttons);
};
