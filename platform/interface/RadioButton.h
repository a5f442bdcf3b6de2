// BRadioButton: one of a set of choices. Radio buttons with the same parent
// exclude each other: turning one on, by a click, by Space on the focused
// one or by SetValue(1), turns the others off.
//
// Threading: as for BView.
#pragma once

#include <Control.h>

class BRadioButton : public BControl {
public:
	BRadioButton(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);

	void SetValue(int32 value) override;
};
