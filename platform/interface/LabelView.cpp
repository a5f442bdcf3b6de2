/*
 * Keeps the label's text and passes each change to its native side, if any.
 */
#include <LabelView.h>

#include "driver/ViewDriver.h"

LabelView::LabelView(BRect frame, const char* name, const char* text, uint32 resizingMode,
	uint32 flags)
	:
	BView(frame, name, resizingMode, flags, ViewDriver::CreateLabel(frame))
{
	// CreateLabel() is given only the frame, so the text follows here.
	SetText(text);
}

void LabelView::SetText(const char* text)
{
	fText = text;
	if (Driver() != nullptr)
		Driver()->SetLabel(fText.String());
}
