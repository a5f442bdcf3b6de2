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
	for (const char* label : {button0, button1, button2}) {
		if (label != nullptr)
			fButtons.push_back(BString(label));
	}
}

BAlert::~BAlert()
{
}

int32 BAlert::Go()
{
	AlertSpec spec{fTitle.String(), fText.String(), {}, fWidth, fType};
	for (const BString& label : fButtons)
		spec.buttons.push_back(label.String());
	int32 pressed = AlertDriver::Go(spec);
	delete this;
	return pressed;
}
