#include "FltkWindow.h"

#include "FltkDrop.h"
#include "PixelScale.h"

#include <AppDefs.h>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>

#include <algorithm>
#include <vector>

FltkWindow::FltkWindow(BRect frame, Sink sink, Moved moved)
	:
	Fl_Double_Window(PixelScale::Pixels(frame.left), PixelScale::Pixels(frame.top),
		PixelScale::Pixels(frame.IntegerWidth() + 1), PixelScale::Pixels(frame.IntegerHeight() + 1)),
	fSink(std::move(sink)),
	fMoved(std::move(moved)),
	fDropPending(false),
	fWidth(frame.IntegerWidth() + 1),
	fHeight(frame.IntegerHeight() + 1)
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
	if (Fl_Double_Window::handle(event) != 0)
		return 1;
	// A Tab that no group took has gone past the last control, or before the
	// first: round to the other end.
	if (event == FL_KEYBOARD && Fl::event_key() == FL_Tab
		&& Fl::event_state(FL_CTRL | FL_ALT | FL_META) == 0)
		return _WrapFocus(Fl::event_state(FL_SHIFT) != 0) ? 1 : 0;
	return 0;
}

// The first control, or the last, in the order of the view tree that takes
// the focus.
bool FltkWindow::_WrapFocus(bool backwards)
{
	std::vector<Fl_Widget*> controls;
	std::function<void(Fl_Group*)> collect = [&](Fl_Group* group) {
		for (int i = 0; i < group->children(); i++) {
			Fl_Widget* child = group->child(i);
			if (Fl_Group* inner = child->as_group())
				collect(inner);
			else
				controls.push_back(child);
		}
	};
	collect(this);
	if (backwards)
		std::reverse(controls.begin(), controls.end());
	for (Fl_Widget* control : controls) {
		if (control->take_focus() != 0)
			return true;
	}
	return false;
}

// FLTK calls this for the moves of the window manager too, with the content
// area's position on the screen, in pixels.
void FltkWindow::resize(int x, int y, int width, int height)
{
	Fl_Double_Window::resize(x, y, width, height);
	if (!fMoved)
		return;
	const float left = PixelScale::Units(x);
	const float top = PixelScale::Units(y);
	fMoved(BRect(left, top, left + fWidth - 1, top + fHeight - 1));
}

void FltkWindow::show()
{
	if (!shown()) {
		if (Fl_Widget* marked = _MarkedRadio(this))
			marked->take_focus();
	}
	Fl_Double_Window::show();
}

Fl_Widget* FltkWindow::_MarkedRadio(Fl_Group* group)
{
	for (int i = 0; i < group->children(); i++) {
		Fl_Widget* child = group->child(i);
		Fl_Button* button = dynamic_cast<Fl_Button*>(child);
		if (button != nullptr && button->type() == FL_RADIO_BUTTON && button->value() != 0
			&& button->visible_focus())
			return button;
		if (Fl_Group* inner = child->as_group()) {
			if (Fl_Widget* found = _MarkedRadio(inner))
				return found;
		}
	}
	return nullptr;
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
