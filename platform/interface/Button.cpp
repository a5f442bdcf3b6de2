/*
 * A BControl whose native button is told whether B_NAVIGABLE is set and is given this object's
 * BView address.
 */
#include <Button.h>

#include "driver/ViewDriver.h"

BButton::BButton(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	:
	BControl(frame, name, label, message, resizingMode, flags,
		ViewDriver::CreateButton(frame, (flags & B_NAVIGABLE) != 0, static_cast<BView*>(this)))
{
}
