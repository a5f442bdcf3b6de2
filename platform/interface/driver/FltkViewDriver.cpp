// The widgets of views. Labels of controls are fitted into the fixed frames:
// a label that does not fit at the usual size is drawn smaller, down to a
// size still easy to read. Frames, sizes and gaps are in units, drawn at the
// screen's scale (PixelScale.h).

#include "FltkViewDriver.h"

#include "FltkDrivers.h"
#include "DisplayThread.h"
#include "FltkDrop.h"
#include "FltkKeyboard.h"
#include "FltkLabel.h"
#include "FltkWindow.h"
#include "PixelScale.h"
#include "WindowDriver.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Round_Button.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

constexpr int kSmallestLabelSize = 9;
constexpr int kIndicatorGap = 2;  // on each side of a round button's indicator
constexpr int kBoxLabelInset = 8;  // from the box's left edge to its label
constexpr int kBoxLabelGap = 2;  // between the label and the border on each side

// A widget that leaves drags and drops to its window. FLTK gives them to the
// widget under the pointer, which would refuse them and lose the drop.
template<typename Widget>
class DropsToWindow : public Widget {
public:
	using Widget::Widget;

	int handle(int event) override
	{
		if (FltkDrop::IsDropEvent(event))
			return this->window() != nullptr ? this->window()->handle(event) : 0;
		return Widget::handle(event);
	}
};

// A group whose border runs around it with the label set into the top edge.
class BoxGroup : public DropsToWindow<Fl_Group> {
public:
	BoxGroup(int width, int height, border_style border)
		:
		DropsToWindow<Fl_Group>(0, 0, width, height),
		fBorder(border)
	{
		end();
		box(FL_FLAT_BOX);
		resizable(nullptr);
		// Not drawn outside by the parent: the box draws its label itself.
		align(FL_ALIGN_INSIDE);
	}

protected:
	void draw() override
	{
		if ((damage() & ~FL_DAMAGE_CHILD) != 0)
			_DrawFrame();
		draw_children();
	}

private:
	void _DrawFrame()
	{
		fl_color(color());
		fl_rectf(x(), y(), w(), h());
		fl_font(labelfont(), labelsize());
		const bool labelled = label() != nullptr && label()[0] != '\0';
		const int top = y() + (labelled ? fl_height() / 2 : 0);
		const int height = y() + h() - top;
		// Lines a unit wide, as many pixels as the scale has.
		const int line = std::max(1, PixelScale::Pixels(1));
		if (fBorder == B_FANCY_BORDER) {
			// Engraved: a dark line with a light one inside it.
			_DrawOutline(x() + line, top + line, w() - line, height - line, line, FL_LIGHT3);
			_DrawOutline(x(), top, w() - line, height - line, line, FL_DARK3);
		} else if (fBorder == B_PLAIN_BORDER) {
			_DrawOutline(x(), top, w(), height, line, FL_DARK3);
		}
		if (!labelled)
			return;
		const int gap = PixelScale::Pixels(kBoxLabelGap);
		const int left = x() + PixelScale::Pixels(kBoxLabelInset);
		fl_color(color());
		fl_rectf(left - gap, y(), static_cast<int>(fl_width(label())) + 2 * gap, fl_height());
		fl_color(labelcolor());
		fl_draw(label(), left, y() + fl_height() - fl_descent());
	}

	static void _DrawOutline(int x, int y, int width, int height, int line, Fl_Color color)
	{
		fl_color(color);
		fl_rectf(x, y, width, line);
		fl_rectf(x, y + height - line, width, line);
		fl_rectf(x, y, line, height);
		fl_rectf(x + width - line, y, line, height);
	}

	border_style fBorder;
};

Fl_Group* make_group(int width, int height)
{
	Fl_Group* group = new DropsToWindow<Fl_Group>(0, 0, width, height);
	group->end();
	group->box(FL_FLAT_BOX);
	group->resizable(nullptr);
	return group;
}

// A use of a control, for its window's thread.
void control_used(Fl_Widget* widget, void* token)
{
	FltkWindow* window = dynamic_cast<FltkWindow*>(widget->window());
	if (window == nullptr)
		return;
	BMessage used(kControlInvoked);
	used.AddInt64("control", static_cast<int64>(reinterpret_cast<intptr_t>(token)));
	if (widget->type() == FL_RADIO_BUTTON)
		used.AddInt32("value", static_cast<Fl_Button*>(widget)->value());
	window->Deliver(used);
}

Fl_Widget* make_control(Fl_Button* button, bool navigable, const void* control, Fl_When when)
{
	button->visible_focus(navigable ? 1 : 0);
	button->when(when);
	button->callback(control_used, const_cast<void*>(control));
	return button;
}

// The width a label has: inside the frame of a button; beside the indicator
// of a round button, which is as wide as the label is high and stands
// kIndicatorGap from each side.
int label_room(const Fl_Widget* widget, int size)
{
	const int room = widget->w() - Fl::box_dw(widget->box());
	if (dynamic_cast<const Fl_Round_Button*>(widget) != nullptr)
		return room - size - 2 * PixelScale::Pixels(kIndicatorGap);
	return room;
}

void fit_label(Fl_Widget* widget, const std::string& text)
{
	int size = FL_NORMAL_SIZE;
	for (const int smallest = PixelScale::Pixels(kSmallestLabelSize); size > smallest; size--) {
		fl_font(widget->labelfont(), size);
		if (fl_width(text.c_str()) <= label_room(widget, size))
			break;
	}
	widget->labelsize(size);
}

}  // namespace

FltkViewDriver::FltkViewDriver(BRect frame, Maker maker)
	:
	fLeft(PixelScale::Pixels(frame.left)),
	fTop(PixelScale::Pixels(frame.top)),
	fWidget(nullptr)
{
	const int width = PixelScale::Pixels(frame.IntegerWidth() + 1);
	const int height = PixelScale::Pixels(frame.IntegerHeight() + 1);
	DisplayThread::Post([this, width, height, maker = std::move(maker)] {
		Fl_Group::current(nullptr);
		fWidget = maker(width, height);
	});
}

void FltkViewDriver::AddChild(ViewDriver* child, ViewDriver* before)
{
	FltkViewDriver* widgetChild = static_cast<FltkViewDriver*>(child);
	FltkViewDriver* widgetBefore = static_cast<FltkViewDriver*>(before);
	DisplayThread::Post([this, widgetChild, widgetBefore] {
		widgetChild->PlaceIn(fWidget->as_group(), widgetBefore);
	});
}

void FltkViewDriver::PlaceIn(Fl_Group* parent, FltkViewDriver* before)
{
	const bool inWindow = parent->as_window() != nullptr;
	const int originX = inWindow ? 0 : parent->x();
	const int originY = inWindow ? 0 : parent->y();
	fWidget->position(originX + fLeft, originY + fTop);
	if (before != nullptr)
		parent->insert(*fWidget, before->fWidget);
	else
		parent->add(fWidget);
	parent->redraw();
}

void FltkViewDriver::RemoveFromParent()
{
	DisplayThread::Post([this] {
		if (Fl_Group* parent = fWidget->parent()) {
			parent->remove(fWidget);
			parent->redraw();
		}
	});
}

void FltkViewDriver::SetViewColor(rgb_color color)
{
	DisplayThread::Post([this, color] {
		fWidget->color(fl_rgb_color(color.red, color.green, color.blue));
		fWidget->redraw();
	});
}

void FltkViewDriver::SetLabel(const char* label)
{
	DisplayThread::Post([this, text = std::string(label)] {
		if (dynamic_cast<Fl_Button*>(fWidget) != nullptr) {
			fWidget->copy_label(fltk_label(text, true).c_str());
			fit_label(fWidget, text);
		} else if (fWidget->as_group() == nullptr) {
			// A line of text (LabelView.h), without a background of its
			// own: the view beneath draws over the text it had.
			fWidget->copy_label(fltk_label(text, false).c_str());
			fit_label(fWidget, text);
			fWidget->redraw_label();
		} else {
			// A box draws its label itself, as it is.
			fWidget->copy_label(text.c_str());
		}
		fWidget->redraw();
	});
}

void FltkViewDriver::SetValue(int32 value)
{
	DisplayThread::Post([this, value] {
		if (Fl_Button* button = dynamic_cast<Fl_Button*>(fWidget))
			button->value(value != 0 ? 1 : 0);
	});
}

void FltkViewDriver::Destroy()
{
	DisplayThread::Post([this] {
		if (Fl_Group* parent = fWidget->parent()) {
			parent->remove(fWidget);
			parent->redraw();
		}
		delete fWidget;
		delete this;
	});
}

ViewDriver* fltk::create_view(BRect frame)
{
	if (fltk::connect() != B_OK)
		return nullptr;
	return new FltkViewDriver(frame, make_group);
}

ViewDriver* fltk::create_box(BRect frame, border_style border)
{
	if (fltk::connect() != B_OK)
		return nullptr;
	return new FltkViewDriver(frame, [border](int width, int height) {
		return new BoxGroup(width, height, border);
	});
}

ViewDriver* fltk::create_label(BRect frame)
{
	if (fltk::connect() != B_OK)
		return nullptr;
	return new FltkViewDriver(frame, [](int width, int height) {
		Fl_Box* label = new DropsToWindow<Fl_Box>(0, 0, width, height);
		label->box(FL_NO_BOX);
		label->align(FL_ALIGN_CENTER | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
		return label;
	});
}

ViewDriver* fltk::create_radio_button(BRect frame, bool navigable, const void* control)
{
	if (fltk::connect() != B_OK)
		return nullptr;
	return new FltkViewDriver(frame, [navigable, control](int width, int height) {
		Fl_Round_Button* button = new DropsToWindow<KeyboardButton<Fl_Round_Button>>(0, 0, width,
			height);
		button->type(FL_RADIO_BUTTON);
		return make_control(button, navigable, control, FL_WHEN_RELEASE_ALWAYS);
	});
}

ViewDriver* fltk::create_button(BRect frame, bool navigable, const void* control)
{
	if (fltk::connect() != B_OK)
		return nullptr;
	return new FltkViewDriver(frame, [navigable, control](int width, int height) {
		return make_control(new DropsToWindow<KeyboardButton<Fl_Button>>(0, 0, width, height),
			navigable, control, FL_WHEN_RELEASE);
	});
}
