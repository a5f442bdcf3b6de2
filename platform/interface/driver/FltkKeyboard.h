// KeyboardButton: a button that Enter presses when it has the focus, as
// Space does in FLTK: a radio button is turned on, and the button's callback
// runs as for a click. The platform's controls take both keys.
//
// Threading: display thread only.
#pragma once

#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/Fl_Button.H>

template<typename Button>
class KeyboardButton : public Button {
public:
	using Button::Button;

	int handle(int event) override
	{
		if (event == FL_KEYBOARD && Fl::focus() == this
			&& (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter)
			&& Fl::event_state(FL_SHIFT | FL_CTRL | FL_ALT | FL_META) == 0) {
			_Press();
			return 1;
		}
		return Button::handle(event);
	}

private:
	// What FLTK's Fl_Button does for Space.
	void _Press()
	{
		Fl_Widget_Tracker alive(this);
		if (this->type() == FL_RADIO_BUTTON && this->value() == 0) {
			this->setonly();
			this->set_changed();
			if ((this->when() & FL_WHEN_CHANGED) != 0)
				this->do_callback();
		}
		if (!alive.deleted() && (this->when() & FL_WHEN_RELEASE) != 0)
			this->do_callback();
	}
};
