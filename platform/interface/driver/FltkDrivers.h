// What the display library's files give the DisplayDrivers table: the
// interface kit's drivers on FLTK and X11.
//
// Threading: as the driver classes each stands for say.
#pragma once

#include "AlertDriver.h"
#include "MenuDriver.h"
#include "ViewDriver.h"
#include "WindowDriver.h"

namespace fltk {

status_t connect();
status_t get_pointer(BPoint* where, uint32* buttons);
WindowDriver* create_window(BWindow* target, BRect frame, const char* title,
	const char* windowClass);
ViewDriver* create_view(BRect frame);
ViewDriver* create_box(BRect frame, border_style border);
ViewDriver* create_label(BRect frame);
ViewDriver* create_radio_button(BRect frame, bool navigable, const void* control);
ViewDriver* create_button(BRect frame, bool navigable, const void* control);
int32 go_alert(const AlertContent& alert);
int32 go_menu(const std::vector<MenuEntry>& entries, BPoint where);

}  // namespace fltk
