// AlertDriver: alert windows on the display. The build picks the
// implementation (FltkAlertDriver.cpp).
//
// Threading: Go() blocks the calling thread, which must not be the display
// thread, until a button has been pressed.
#pragma once

#include <InterfaceDefs.h>

#include <string>
#include <vector>

struct AlertContent {
	std::string title;
	std::string text;  // lines separated by '\n'
	std::vector<std::string> buttons;
	button_width width;
	alert_type type;
};

class AlertDriver {
public:
	// The index of the button pressed, or B_ERROR: no display, no button,
	// or called on the display thread.
	static int32 Go(const AlertContent& alert);
};
