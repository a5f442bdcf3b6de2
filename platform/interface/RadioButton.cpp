/*
 * Turns the other radio buttons among the siblings off before it sets its own value.
 */
#include <RadioButton.h>

#include "driver/ViewDriver.h"

BRadioButton::BRadioButton(BRect frame, const char* name, const char* label,
	BMessage* message, uint32 resizingMode, uint32 flags)
	:
	BControl(frame, name, label, message, resizingMode, flags,
		ViewDriver::CreateRadioButton(frame, (flags & B_NAVIGABLE) != 0,
			static_cast<BView*>(this)))
{
}

void BRadioButton::SetValue(int32 value)
{
	if (value != 0) {
		for (BView* sibling : Siblings()) {
			BRadioButton* other = dynamic_cast<BRadioButton*>(sibling);
			// BControl's version is called directly, which bypasses this override; buttons that
			// are off already get no native call.
			if (other != nullptr && other != this && other->Value() != 0)
				other->BControl::SetValue(0);
		}
	}
	// Any value but 0 is stored as 1, so 7 becomes 1.
	BControl::SetValue(value != 0 ? 1 : 0);
}
