/*
 * Keeps a control's label, value and owned message; label and value are stored first and then
 * passed to the native side, if any.
 */
#include <Control.h>

#include <Message.h>

#include "driver/ViewDriver.h"

BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags, ViewDriver* driver)
	:
	BView(frame, name, resizingMode, flags, driver),
	fMessage(message),
	fValue(0)
{
	// BView is constructed by now, so Driver() is set and the native side gets the first label
	// too.
	SetLabel(label);
}

BControl::~BControl()
{
	delete fMessage;
}

void BControl::SetLabel(const char* label)
{
	fLabel = label;
	if (Driver() != nullptr)
		Driver()->SetLabel(fLabel.String());
}

void BControl::SetValue(int32 value)
{
	fValue = value;
	if (Driver() != nullptr)
		Driver()->SetValue(value);
}

void BControl::SetMessage(BMessage* message)
{
	// Without this test, setting the same message again would delete it and keep a dangling
	// pointer.
	if (message == fMessage)
		return;
	delete fMessage;
	fMessage = message;
}
