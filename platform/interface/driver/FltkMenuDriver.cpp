// Pop-up menus: FLTK's own, which runs an event loop of its own until the
// menu closes. It runs as modal work of the display thread while the caller
// waits for the answer. Only a marked item shows a mark, a check in a column
// that every item leaves free when any is marked (FLTK's radio items would
// each show a circle); the menu opens where it fits on the screen.

#include "MenuDriver.h"

#include "Answer.h"
#include "FltkDrivers.h"
#include "DisplayThread.h"
#include "FltkLabel.h"
#include "PixelScale.h"

#include <InterfaceDefs.h>

#include <FL/Fl.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>

namespace {

int fltk_shortcut(const MenuEntry& entry)
{
	if (entry.shortcut == 0)
		return 0;
	return static_cast<unsigned char>(entry.shortcut)
		| ((entry.modifiers & B_SHIFT_KEY) != 0 ? FL_SHIFT : 0)
		| ((entry.modifiers & B_COMMAND_KEY) != 0 ? FL_ALT : 0)
		| ((entry.modifiers & B_CONTROL_KEY) != 0 ? FL_CTRL : 0);
}

// FLTK 1.3's menu window: the items stand kItemLeading pixels apart, inside
// its box's border and kMenuExtraHeight more pixels (interface_test holds
// the placement to it).
constexpr int kItemLeading = 4;
constexpr int kMenuExtraHeight = 3;

// The label types of the items: a plain label, and one beside a mark's
// column, without a mark or with it. The column is as wide as the label's
// font is high. Each is measured with the leading the scale adds.
constexpr Fl_Labeltype kPlainLabel = FL_FREE_LABELTYPE;
constexpr Fl_Labeltype kUnmarkedLabel = static_cast<Fl_Labeltype>(FL_FREE_LABELTYPE + 1);
constexpr Fl_Labeltype kMarkedLabel = static_cast<Fl_Labeltype>(FL_FREE_LABELTYPE + 2);

int mark_column(const Fl_Label* label)
{
	return label->type == kPlainLabel ? 0 : label->size;
}

void measure_item(const Fl_Label* label, int& width, int& height)
{
	Fl_Label plain = *label;
	plain.type = FL_NORMAL_LABEL;
	plain.measure(width, height);
	width += mark_column(label);
	height += PixelScale::Pixels(kItemLeading) - kItemLeading;
}

void draw_check(const Fl_Label* label, int x, int y, int height)
{
	const int size = label->size;
	const int middle = y + height / 2;
	fl_color(label->color);
	fl_line_style(FL_SOLID | FL_CAP_ROUND | FL_JOIN_ROUND, std::max(2, size / 6));
	fl_line(x + size / 5, middle, x + size * 2 / 5, middle + size / 4, x + size * 4 / 5,
		middle - size * 3 / 10);
	fl_line_style(0);
}

void draw_item(const Fl_Label* label, int x, int y, int width, int height, Fl_Align align)
{
	if (label->type == kMarkedLabel)
		draw_check(label, x, y, height);
	const int column = mark_column(label);
	Fl_Label plain = *label;
	plain.type = FL_NORMAL_LABEL;
	plain.draw(x + column, y, std::max(0, width - column), height, align);
}

int menu_height(const std::vector<Fl_Menu_Item>& items)
{
	int itemHeight = 0;
	int count = 0;
	for (const Fl_Menu_Item* item = &items[0]; item->text != nullptr; item++, count++) {
		int height = 0;
		item->measure(&height, nullptr);
		itemHeight = std::max(itemHeight, height + kItemLeading);
	}
	return count * itemHeight - kItemLeading + 2 * Fl::box_dy(FL_UP_BOX) + kMenuExtraHeight;
}

// On the display thread; the index of the chosen entry, or -1.
int32 pop_up(const std::vector<MenuEntry>& entries, BPoint where)
{
	for (Fl_Labeltype type : {kPlainLabel, kUnmarkedLabel, kMarkedLabel})
		Fl::set_labeltype(type, draw_item, measure_item);
	const bool anyMarked = std::any_of(entries.begin(), entries.end(),
		[](const MenuEntry& entry) { return entry.marked; });
	std::vector<std::string> labels;
	for (const MenuEntry& entry : entries)
		labels.push_back(fltk_label(entry.label, true));
	std::vector<Fl_Menu_Item> items(entries.size() + 1, Fl_Menu_Item{});
	for (size_t i = 0; i < entries.size(); i++) {
		items[i].text = labels[i].c_str();
		items[i].shortcut_ = fltk_shortcut(entries[i]);
		if (anyMarked)
			items[i].labeltype_ = entries[i].marked ? kMarkedLabel : kUnmarkedLabel;
		else
			items[i].labeltype_ = kPlainLabel;
	}
	// FLTK's menu grabs the pointer through the window shown last, and the
	// process may have none (add-on mode): it gets one that nobody sees, a
	// pixel off the screen that no window manager handles.
	Fl_Window anchor(-10, -10, 1, 1);
	anchor.end();
	anchor.set_override();
	anchor.show();
	// FLTK moves a menu in from the screen's right edge, and at the bottom
	// edge puts it partly above the point, partly off the screen: it is
	// moved in from there beforehand.
	int screenX, screenY, screenWidth, screenHeight;
	int x = PixelScale::Pixels(where.x);
	int y = PixelScale::Pixels(where.y);
	Fl::screen_work_area(screenX, screenY, screenWidth, screenHeight, x, y);
	y = std::max(screenY, std::min(y, screenY + screenHeight - menu_height(items)));
	// FLTK counts a pop-up's position from the window of the last event;
	// take that back out, so that the point stays one of the screen.
	x -= Fl::event_x_root() - Fl::event_x();
	y -= Fl::event_y_root() - Fl::event_y();
	const Fl_Menu_Item* chosen = items[0].popup(x, y);
	anchor.hide();
	return chosen != nullptr ? static_cast<int32>(chosen - items.data()) : -1;
}

}  // namespace

int32 fltk::go_menu(const std::vector<MenuEntry>& entries, BPoint where)
{
	if (entries.empty() || fltk::connect() != B_OK || DisplayThread::IsCurrent())
		return -1;
	Answer<int32> chosen;
	DisplayThread::PostModal([&] { chosen.Give(pop_up(entries, where)); });
	return chosen.Wait();
}
