// BControl: a view the user operates: a label, a value, and a message it
// owns. Each use posts a copy of the message to the control's window, in
// the order of the user's actions; the message is handled on the window's
// thread, after the control's value has been brought up to date.
//
// Threading: as for BView.
#pragma once

#include <String.h>
#include <View.h>

class BMessage;

class BControl : public BView {
public:
	~BControl() override;

	void SetLabel(const char* label);
	const char* Label() const { return fLabel.String(); }

	virtual void SetValue(int32 value);
	int32 Value() const { return fValue; }

	// Takes the message; null leaves the control without one.
	void SetMessage(BMessage* message);
	BMessage* Message() const { return fMessage; }

protected:
	BControl(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode, uint32 flags, ViewDriver* driver);

private:
	BString fLabel;
	BMessage* fMessage;
	int32 fValue;
};
