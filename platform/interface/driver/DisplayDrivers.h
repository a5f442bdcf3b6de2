// DisplayDrivers: the entry points of the display library, which holds the
// drivers on FLTK and X11. The platform library loads it on the first use
// of the display, so that a process that never shows a window (a command
// line, an add-on job) never loads FLTK, X11 and their libraries.
//
// Threading: any thread; the library is loaded once.
#pragma once

#include "AlertDriver.h"
#include "MenuDriver.h"
#include "ViewDriver.h"
#include "WindowDriver.h"

struct DisplayDrivers {
	status_t (*connect)();
	status_t (*getPointer)(BPoint* where, uint32* buttons);
	WindowDriver* (*createWindow)(BWindow* target, BRect frame, const char* title,
		const char* windowClass);
	ViewDriver* (*createView)(BRect frame);
	ViewDriver* (*createBox)(BRect frame, border_style border);
	ViewDriver* (*createLabel)(BRect frame);
	ViewDriver* (*createRadioButton)(BRect frame, bool navigable, const void* control);
	ViewDriver* (*createButton)(BRect frame, bool navigable, const void* control);
	int32 (*goAlert)(const AlertContent& alert);
	int32 (*goMenu)(const std::vector<MenuEntry>& entries, BPoint where);
};

// The display library's name, found beside the platform library.
#define DISPLAY_LIBRARY_NAME "libtailwright-display.so"

// Defined by the display library.
extern "C" const DisplayDrivers* tailwright_display_drivers();

// The display library's table, loaded on the first call; null when it
// cannot be loaded, which the first call says on standard error.
const DisplayDrivers* display_drivers();
