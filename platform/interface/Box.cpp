/*
 * Keeps a box's label and border, and passes each label change on to the native box when there is
 * one.
 */
#include <Box.h>

#include "driver/ViewDriver.h"

BBox::BBox(BRect frame, const char* name, uint32 resizingMode, uint32 flags,
	border_style border)
	:
	BView(frame, name, resizingMode, flags, ViewDriver::CreateBox(frame, border)),
	fBorder(border)
{
}

void BBox::SetLabel(const char* label)
{
	fLabel = label;
	if (Driver() != nullptr)
		Driver()->SetLabel(fLabel.String());
}
