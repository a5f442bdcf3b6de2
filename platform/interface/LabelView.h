// LabelView: a line of text, centred in its frame and drawn smaller where
// it would not fit at the usual size. It takes no input; a drop on it goes
// to its window, as on every view.
//
// Threading: as for BView.
#pragma once

#include <String.h>
#include <View.h>

class LabelView : public BView {
public:
	LabelView(BRect frame, const char* name, const char* text,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW);

	void SetText(const char* text);
	const char* Text() const { return fText.String(); }

private:
	BString fText;
};
