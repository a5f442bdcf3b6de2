// BBox: a frame around a part of a window, with a label set into its top
// edge. B_FANCY_BORDER draws an engraved groove, B_PLAIN_BORDER a line,
// B_NO_BORDER nothing. A box may hold views of its own.
//
// Threading: as for BView.
#pragma once

#include <String.h>
#include <View.h>

class BBox : public BView {
public:
	BBox(BRect frame, const char* name = nullptr,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP,
		border_style border = B_FANCY_BORDER);

	void SetLabel(const char* label);
	const char* Label() const { return fLabel.String(); }
	border_style Border() const { return fBorder; }

private:
	BString fLabel;
	border_style fBorder;
};
