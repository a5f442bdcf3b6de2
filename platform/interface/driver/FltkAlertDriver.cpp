// Alerts: a modal FLTK window with an icon, the text and the buttons, laid
// out from the text's size, its measures in units drawn at the screen's scale
// (PixelScale.h). The window answers through an Answer that the waiting
// caller owns; once it has answered it touches nothing more.

#include "AlertDriver.h"

#include "Answer.h"
#include "FltkDrivers.h"
#include "DisplayThread.h"
#include "FltkKeyboard.h"
#include "FltkLabel.h"
#include "PixelScale.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>

namespace {

// In units.
constexpr int kMargin = 10;
constexpr int kIconSize = 32;
constexpr int kIconGlyphSize = 24;
constexpr int kMinimumWidth = 310;
constexpr int kButtonHeight = 24;
constexpr int kButtonSpacing = 10;
constexpr int kButtonPadding = 20;
constexpr int kUsualButtonWidth = 75;

int px(int units)
{
	return PixelScale::Pixels(units);
}

struct IconLook {
	const char* glyph;
	uchar red, green, blue;
};

IconLook icon_look(alert_type type)
{
	switch (type) {
		case B_IDEA_ALERT:
			return {"?", 0x2e, 0x9a, 0x3c};
		case B_WARNING_ALERT:
			return {"!", 0xe0, 0x8a, 0x10};
		case B_STOP_ALERT:
			return {"X", 0xc8, 0x28, 0x28};
		default:
			return {"i", 0x2a, 0x62, 0xc4};
	}
}

class AlertIcon : public Fl_Widget {
public:
	AlertIcon(int x, int y, IconLook look)
		:
		Fl_Widget(x, y, px(kIconSize), px(kIconSize)),
		fLook(look)
	{
	}

protected:
	void draw() override
	{
		fl_color(fl_rgb_color(fLook.red, fLook.green, fLook.blue));
		fl_pie(x(), y(), w(), h(), 0, 360);
		fl_color(FL_WHITE);
		fl_font(FL_TIMES_BOLD, px(kIconGlyphSize));
		fl_draw(fLook.glyph, x(), y(), w(), h(), FL_ALIGN_CENTER, nullptr, 0);
	}

private:
	IconLook fLook;
};

// The button whose answer Escape gives. An alert that only informs is done
// with by its default, the last button; in one that warns or stops the last
// one acts, and Escape gives the first, the way back.
size_t escape_answer(const AlertContent& alert)
{
	const bool informs = alert.type == B_EMPTY_ALERT || alert.type == B_INFO_ALERT;
	return informs ? alert.buttons.size() - 1 : 0;
}

std::vector<int> button_widths(const AlertContent& alert)
{
	fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
	std::vector<int> widths;
	for (const std::string& label : alert.buttons) {
		int width = static_cast<int>(fl_width(label.c_str())) + px(kButtonPadding);
		if (alert.width == B_WIDTH_AS_USUAL)
			width = std::max(width, px(kUsualButtonWidth));
		widths.push_back(width);
	}
	if (alert.width == B_WIDTH_FROM_WIDEST)
		std::fill(widths.begin(), widths.end(), *std::max_element(widths.begin(), widths.end()));
	return widths;
}

class AlertWindow : public Fl_Double_Window {
public:
	AlertWindow(const AlertContent& alert, Answer<int32>* answer)
		:
		Fl_Double_Window(px(kMinimumWidth), px(100)),
		fAnswer(answer)
	{
		std::vector<int> widths = button_widths(alert);
		int buttonsWidth = px(kButtonSpacing) * static_cast<int>(widths.size() - 1);
		for (int width : widths)
			buttonsWidth += width;
		const int margin = px(kMargin);
		const int width = std::max(px(kMinimumWidth), buttonsWidth + 2 * margin);
		const bool hasIcon = alert.type != B_EMPTY_ALERT;
		const int iconSize = hasIcon ? px(kIconSize) : 0;
		const int textLeft = margin + (hasIcon ? iconSize + margin : 0);

		std::string text = fltk_label(alert.text, false);
		fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
		int textWidth = width - textLeft - margin;
		int textHeight = 0;
		fl_measure(text.c_str(), textWidth, textHeight, 0);
		textWidth = width - textLeft - margin;
		const int buttonsTop = margin + std::max(iconSize, textHeight) + margin;
		size(width, buttonsTop + px(kButtonHeight) + margin);

		if (hasIcon)
			new AlertIcon(margin, margin, icon_look(alert.type));
		Fl_Box* box = new Fl_Box(textLeft, margin, textWidth, textHeight);
		box->copy_label(text.c_str());
		box->align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
		_AddButtons(alert, widths, buttonsTop);
		end();

		copy_label(alert.title.c_str());
		set_modal();
		fEscaped = escape_answer(alert);
		callback(_Closing, this);
		_Center();
	}

	void ShowWithFocus()
	{
		show();
		fDefault->take_focus();
	}

private:
	struct Press {
		AlertWindow* window;
		int32 index;
	};

	// The buttons stand at the right in their order, so that Tab goes from
	// left to right; the last one, the default, has the focus first. Return
	// and Space press the button that has the focus.
	void _AddButtons(const AlertContent& alert, const std::vector<int>& widths, int top)
	{
		const int spacing = px(kButtonSpacing);
		int left = w() - px(kMargin) - spacing * static_cast<int>(widths.size() - 1);
		for (int width : widths)
			left -= width;
		fPresses.resize(widths.size());
		for (size_t i = 0; i < widths.size(); i++) {
			Fl_Button* button = new KeyboardButton<Fl_Button>(left, top, widths[i], px(kButtonHeight));
			button->copy_label(fltk_label(alert.buttons[i], true).c_str());
			fPresses[i] = {this, static_cast<int32>(i)};
			button->callback(_Pressed, &fPresses[i]);
			fDefault = button;
			left += widths[i] + spacing;
		}
		fDefault->shortcut(FL_Enter);
	}

	// FLTK calls a window's callback for Escape and for its close box:
	// Escape answers, the close box does nothing (no closing but by a button).
	static void _Closing(Fl_Widget*, void* data)
	{
		AlertWindow* window = static_cast<AlertWindow*>(data);
		if (Fl::event() != FL_CLOSE && Fl::event_key() == FL_Escape)
			_Pressed(nullptr, &window->fPresses[window->fEscaped]);
	}

	// On the screen that holds the pointer, a third of the way down.
	void _Center()
	{
		int x, y, width, height;
		Fl::screen_xywh(x, y, width, height);
		position(x + (width - w()) / 2, y + (height - h()) / 3);
	}

	// The answer goes last: the caller may be gone the moment it has it.
	static void _Pressed(Fl_Widget*, void* data)
	{
		const Press* press = static_cast<const Press*>(data);
		const int32 index = press->index;
		AlertWindow* window = press->window;
		Answer<int32>* answer = window->fAnswer;
		window->hide();
		Fl::delete_widget(window);
		answer->Give(index);
	}

	Answer<int32>* fAnswer;
	std::vector<Press> fPresses;
	size_t fEscaped = 0;
	Fl_Button* fDefault = nullptr;
};

}  // namespace

int32 fltk::go_alert(const AlertContent& alert)
{
	if (alert.buttons.empty() || fltk::connect() != B_OK || DisplayThread::IsCurrent())
		return B_ERROR;
	Answer<int32> pressed;
	DisplayThread::Post([&] {
		Fl_Group::current(nullptr);
		(new AlertWindow(alert, &pressed))->ShowWithFocus();
	});
	return pressed.Wait();
}
