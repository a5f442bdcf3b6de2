// The display as a whole: the connection, the pointer, and what every window
// of the process shares (the application's icon); and the table of entry
// points the platform library loads.

#include "FltkDrivers.h"

#include "AppIcon.h"
#include "DisplayDrivers.h"
#include "DisplayThread.h"
#include "FltkDrop.h"
#include "PixelScale.h"

#include <InterfaceDefs.h>

#include <FL/Fl.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <algorithm>
#include <vector>

// The icon `factor` times as large, each pixel a square of pixels: the
// icons are drawn pixel by pixel, and stay sharp so.
static AppIcon enlarged(const AppIcon& icon, int factor)
{
	AppIcon large{icon.size * factor, std::vector<uint8>(4 * icon.size * icon.size * factor * factor)};
	for (int32 y = 0; y < large.size; y++) {
		for (int32 x = 0; x < large.size; x++) {
			const uint8* from = &icon.rgba[4 * ((y / factor) * icon.size + x / factor)];
			std::copy(from, from + 4, &large.rgba[4 * (y * large.size + x)]);
		}
	}
	return large;
}

// What every window of the process shares, set up before the first one. On
// a scaled screen the window manager is offered the icons at that scale too.
static void set_default_icons()
{
	std::vector<AppIcon> icons = load_app_icons();
	const int factor = PixelScale::Pixels(1);
	if (factor > 1) {
		for (size_t i = 0, count = icons.size(); i < count; i++)
			icons.push_back(enlarged(icons[i], factor));
	}
	// FLTK keeps copies of the images it is given.
	std::vector<Fl_RGB_Image*> images;
	for (const AppIcon& icon : icons)
		images.push_back(new Fl_RGB_Image(icon.rgba.data(), icon.size, icon.size, 4));
	if (images.empty())
		return;
	Fl_Window::default_icons(const_cast<const Fl_RGB_Image**>(images.data()),
		static_cast<int>(images.size()));
	for (Fl_RGB_Image* image : images)
		delete image;
}

status_t fltk::connect()
{
	static const status_t status = [] {
		status_t started = DisplayThread::Start();
		if (started == B_OK) {
			DisplayThread::Post(set_default_icons);
			DisplayThread::Post(FltkDrop::Install);
		}
		return started;
	}();
	return status;
}

status_t fltk::get_pointer(BPoint* where, uint32* buttons)
{
	status_t status = fltk::connect();
	if (status != B_OK)
		return status;
	DisplayThread::Call([&] {
		Window root, child;
		int rootX = 0, rootY = 0, x, y;
		unsigned int mask = 0;
		if (!XQueryPointer(fl_display, RootWindow(fl_display, fl_screen), &root, &child,
				&rootX, &rootY, &x, &y, &mask)) {
			status = B_ERROR;
			return;
		}
		where->Set(PixelScale::Units(rootX), PixelScale::Units(rootY));
		*buttons = ((mask & Button1Mask) ? B_PRIMARY_MOUSE_BUTTON : 0)
			| ((mask & Button3Mask) ? B_SECONDARY_MOUSE_BUTTON : 0)
			| ((mask & Button2Mask) ? B_TERTIARY_MOUSE_BUTTON : 0);
	});
	return status;
}

extern "C" const DisplayDrivers* tailwright_display_drivers()
{
	static const DisplayDrivers drivers = {
		fltk::connect,
		fltk::get_pointer,
		fltk::create_window,
		fltk::create_view,
		fltk::create_box,
		fltk::create_label,
		fltk::create_radio_button,
		fltk::create_button,
		fltk::go_alert,
		fltk::go_menu,
	};
	return &drivers;
}
