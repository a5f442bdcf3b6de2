// Pop-up menus: FLTK's own, which runs an event loop of its own until the
// menu closes. It runs as modal work of the display thread while the caller
// waits for the answer.

#include "MenuDriver.h"

#include "Answer.h"
#include "FltkDrivers.h"
#include "DisplayThread.h"
#include "FltkLabel.h"

#include <InterfaceDefs.h>

#include <FL/Fl.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Window.H>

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

// On the display thread; the index of the chosen entry, or -1.
int32 pop_up(const std::vector<MenuEntry>& entries, BPoint where, bool radioMode)
{
	std::vector<std::string> labels;
	for (const MenuEntry& entry : entries)
		labels.push_back(fltk_label(entry.label, true));
	std::vector<Fl_Menu_Item> items(entries.size() + 1, Fl_Menu_Item{});
	for (size_t i = 0; i < entries.size(); i++) {
		items[i].text = labels[i].c_str();
		items[i].shortcut_ = fltk_shortcut(entries[i]);
		if (radioMode)
			items[i].flags = FL_MENU_RADIO | (entries[i].marked ? FL_MENU_VALUE : 0);
	}
	// FLTK's menu grabs the pointer through the window shown last, and the
	// process may have none (add-on mode): it gets one that nobody sees, a
	// pixel off the screen that no window manager handles.
	Fl_Window anchor(-10, -10, 1, 1);
	anchor.end();
	anchor.set_override();
	anchor.show();
	// FLTK counts a pop-up's position from the window of the last event;
	// take that back out, so that `where` stays a point of the screen.
	const int x = static_cast<int>(where.x) - (Fl::event_x_root() - Fl::event_x());
	const int y = static_cast<int>(where.y) - (Fl::event_y_root() - Fl::event_y());
	const Fl_Menu_Item* chosen = items[0].popup(x, y);
	anchor.hide();
	return chosen != nullptr ? static_cast<int32>(chosen - items.data()) : -1;
}

}  // namespace

int32 fltk::go_menu(const std::vector<MenuEntry>& entries, BPoint where, bool radioMode)
{
	if (entries.empty() || fltk::connect() != B_OK || DisplayThread::IsCurrent())
		return -1;
	Answer<int32> chosen;
	DisplayThread::PostModal([&] { chosen.Give(pop_up(entries, where, radioMode)); });
	return chosen.Wait();
}
