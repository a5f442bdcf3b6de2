#include "FltkWindow.h"

#include "FltkDrop.h"

#include <AppDefs.h>

#include <FL/Fl.H>

FltkWindow::FltkWindow(BRect frame, Sink sink, Moved moved)
	:
	Fl_Double_Window(frame.left, frame.top, frame.IntegerWidth() + 1,
		frame.IntegerHeight() + 1),
	fSink(std::move(sink)),
	fMoved(std::move(moved)),
	fDropPending(false)
{
	end();
	resizable(nullptr);
	size_range(w(), h(), w(), h());
	callback(_CloseBox);
}

void FltkWindow::Deliver(const BMessage& message)
{
	if (fSink)
		fSink(message);
}

void FltkWindow::Detach()
{
	fSink = nullptr;
	fMoved = nullptr;
}

int FltkWindow::handle(int event)
{
	if (FltkDrop::IsDropEvent(event))
		return _HandleDrop(event);
	return Fl_Double_Window::handle(event);
}

// FLTK calls this for the moves of the window manager too, with the content
// area's position on the screen.
void FltkWindow::resize(int x, int y, int width, int height)
{
	Fl_Double_Window::resize(x, y, width, height);
	if (fMoved)
		fMoved(BRect(x, y, x + width - 1, y + height - 1));
}

// The window's callback runs for the close box and for Escape; a window
// does not close on Escape.
void FltkWindow::_CloseBox(Fl_Widget* widget, void*)
{
	if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape)
		return;
	static_cast<FltkWindow*>(widget)->Deliver(BMessage(B_QUIT_REQUESTED));
}

// Drops go to the window, whatever view is under the pointer; only a drag
// that offers a uri-list is accepted.
int FltkWindow::_HandleDrop(int event)
{
	switch (event) {
		case FL_DND_ENTER:
		case FL_DND_DRAG:
			Fl::belowmouse(this);
			return FltkDrop::DragOffersFiles() ? 1 : 0;
		case FL_DND_LEAVE:
			return 1;
		case FL_DND_RELEASE:
			fDropPending = FltkDrop::DragOffersFiles();
			return fDropPending ? 1 : 0;
		default: {
			if (!fDropPending)
				return 0;
			fDropPending = false;
			BMessage drop;
			if (FltkDrop::MakeDropMessage(Fl::event_text(), Fl::event_length(), &drop))
				Deliver(drop);
			return 1;
		}
	}
}
