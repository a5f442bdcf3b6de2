// FltkWindow: the FLTK window of a BWindow. It turns what the user does to
// it into messages for the BWindow (the close box, drops, controls used) and
// reports where the window manager puts it. Tab and Shift+Tab go round all
// its controls: FLTK's own Tab stops at the end of the views' group.
//
// Threading: display thread only.
#pragma once

#include <Message.h>
#include <Rect.h>

#include <FL/Fl_Double_Window.H>

#include <functional>

class FltkWindow : public Fl_Double_Window {
public:
	using Sink = std::function<void(const BMessage& message)>;
	using Moved = std::function<void(BRect frame)>;

	// `frame` in units (PixelScale.h); `moved` reports frames in units too.
	FltkWindow(BRect frame, Sink sink, Moved moved);

	// Hands a message to the BWindow, until Detach().
	void Deliver(const BMessage& message);
	void Detach();

	int handle(int event) override;
	void resize(int x, int y, int width, int height) override;
	// The first time, the focus goes to the radio button that is on, if
	// there is one: the choice made is where the keyboard starts.
	void show() override;

private:
	static void _CloseBox(Fl_Widget* widget, void*);
	int _HandleDrop(int event);
	bool _WrapFocus(bool backwards);
	static Fl_Widget* _MarkedRadio(Fl_Group* group);

	Sink fSink;
	Moved fMoved;
	bool fDropPending;
	// The size in units, as the window was made: it never changes.
	float fWidth;
	float fHeight;
};
