// BAlert: a modal window with an icon, a text and up to three buttons.
//
// Threading: Go() shows the alert and blocks the calling thread until a
// button is pressed; the alert itself lives on the display thread. A window
// that calls Go() on its own thread handles no message meanwhile: what is
// posted to it (a drop, say) waits in its queue and is handled afterwards.
#pragma once

#include <InterfaceDefs.h>
#include <String.h>

#include <vector>

class BAlert {
public:
	BAlert(const char* title, const char* text, const char* button0,
		const char* button1 = nullptr, const char* button2 = nullptr,
		button_width width = B_WIDTH_AS_USUAL, alert_type type = B_INFO_ALERT);

	// The index of the button pressed, 0 for the first; B_ERROR without a
	// display. The alert deletes itself before it returns. Return presses
	// the last button; Tab and Shift+Tab move between them, round at the
	// ends, and Space presses one. Escape answers as the last button of an
	// alert that informs (B_EMPTY_ALERT, B_INFO_ALERT), as the first of one
	// that asks, warns or stops, whose last button is the one that acts.
	int32 Go();

private:
	BString fTitle;
	BString fText;
	std::vector<BString> fButtons;
	button_width fWidth;
	alert_type fType;
};
