/*
 * Gathers an alert's text and labels, shows it through one blocking AlertDriver call, then frees
 * itself.
 */
#include <Alert.h>

#include "driver/AlertDriver.h"

BAlert::BAlert(const char* title, const char* text, const char* button0,
	const char* button1, const char* button2, button_width width, alert_type type)
	:
	fTitle(title),
	fText(text),
	fWidth(width),
	fType(type)
{
	// Null labels are skipped without a gap: with only button0 and button2 given, they become
	// entries 0 and 1.
	for (const char* label : {button0, button1, button2}) {
		if (label != nullptr)
			fButtons.push_back(BString(label));
	}
}

int32 BAlert::Go()
{
	AlertContent content{fTitle.String(), fText.String(), {}, fWidth, fType};
	for (const BString& label : fButtons)
		content.buttons.push_back(label.String());
	int32 pressed = AlertDriver::Go(content);
	// The alert must come from new, and no member may be touched after this.
	delete this;
	return pressed;
}
