// MenuDriver: pop-up menus on the display. The build picks the
// implementation (FltkMenuDriver.cpp).
//
// Threading: Go() blocks the calling thread, which must not be the display
// thread, until the menu has closed.
#pragma once

#include <Point.h>
#include <SupportDefs.h>

#include <string>
#include <vector>

struct MenuEntry {
	std::string label;
	bool marked;  // shows a mark; no other entry does
	char shortcut;  // 0 for none
	uint32 modifiers;
};

class MenuDriver {
public:
	// Opens the entries with the menu's left-top corner at `where` (screen
	// units, PixelScale.h), moved in from the screen's edges where it would
	// stick out. The index of the chosen entry, or -1: closed without a
	// choice, no display, or called on the display thread.
	static int32 Go(const std::vector<MenuEntry>& entries, BPoint where);
};
