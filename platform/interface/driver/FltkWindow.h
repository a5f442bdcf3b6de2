// FltkWindow: the FLTK window of a BWindow. It turns what the user does to
// it into messages for the BWindow (the close box, drops, controls used) and
// reports where the window manager puts it.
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

	FltkWindow(BRect frame, Sink sink, Moved moved);

	// Hands a message to the BWindow, until Detach().
	void Deliver(const BMessage& message);
	void Detach();

	int handle(int event) override;
	void resize(int x, int y, int width, int height) override;

private:
	static void _CloseBox(Fl_Widget* widget, void*);
	int _HandleDrop(int event);

	Sink fSink;
	Moved fMoved;
	bool fDropPending;
};
