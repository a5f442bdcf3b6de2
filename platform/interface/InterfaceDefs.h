// Constants of windows, views, controls, menus and alerts, and the one call
// that says whether there is a display to put them on.
#pragma once

#include <GraphicsDefs.h>

enum window_type {
	B_TITLED_WINDOW = 1,
};

// Window flags. Windows keep the size they were made with, so a window
// without B_NOT_RESIZABLE is refused (InitCheck() gives B_NOT_SUPPORTED).
enum {
	B_NOT_RESIZABLE = 0x00000002,
	B_NOT_ZOOMABLE = 0x00000040,
};

// Workspaces: a window opens on the workspace that is current when it is
// shown; no other choice is offered.
constexpr uint32 B_CURRENT_WORKSPACE = 0;

// Resizing modes say how a view follows its parent's size. No window ever
// changes size, so they are kept and have nothing to act on.
enum {
	B_FOLLOW_NONE = 0,
	B_FOLLOW_LEFT = 0x0202,
	B_FOLLOW_TOP = 0x1010,
	B_FOLLOW_ALL = 0x1234,
};

// View flags. B_NAVIGABLE makes a control take the keyboard focus (Tab
// moves it, Space presses the focused control); the others are kept.
enum {
	B_NAVIGABLE = 0x02000000,
	B_FRAME_EVENTS = 0x04000000,
	B_NAVIGABLE_JUMP = 0x08000000,
	B_WILL_DRAW = 0x20000000,
};

enum border_style {
	B_PLAIN_BORDER = 0,
	B_FANCY_BORDER = 1,
	B_NO_BORDER = 2,
};

// Pop-up menus stand in one column.
enum menu_layout {
	B_ITEMS_IN_COLUMN = 1,
};

// Modifiers of a menu item's shortcut; the command key is Alt.
enum {
	B_SHIFT_KEY = 0x00000001,
	B_COMMAND_KEY = 0x00000002,
	B_CONTROL_KEY = 0x00000004,
};

// Mouse buttons, as BView::GetMouse() reports them.
enum {
	B_PRIMARY_MOUSE_BUTTON = 0x01,
	B_SECONDARY_MOUSE_BUTTON = 0x02,
	B_TERTIARY_MOUSE_BUTTON = 0x04,
};

enum button_width {
	B_WIDTH_AS_USUAL = 0,
	B_WIDTH_FROM_WIDEST = 1,
	B_WIDTH_FROM_LABEL = 2,
};

enum alert_type {
	B_EMPTY_ALERT = 0,
	B_INFO_ALERT = 1,
	B_IDEA_ALERT = 2,
	B_WARNING_ALERT = 3,
	B_STOP_ALERT = 4,
};

// Whether windows can be shown: B_OK once the X display named by $DISPLAY
// answers, B_NO_INIT when $DISPLAY is unset or no server answers there.
// The first call connects (later ones return the same status), so a
// program can ask before it makes a window and say why it cannot open one.
// Without a display, windows fail InitCheck(), their threads still run,
// GetMouse() reports (0, 0), menus return no item and alerts -1.
status_t display_status();
