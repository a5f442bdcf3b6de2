// The display as a whole: the connection, the pointer, and what every window
// of the process shares (the application's icon); and the table of entry
// points the platform library loads.

#include "FltkDrivers.h"

#include "AppIcon.h"
#include "DisplayDrivers.h"
#include "DisplayThread.h"
#include "FltkDrop.h"

#include <InterfaceDefs.h>

#include <FL/Fl.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <vector>

// What every window of the process shares, set up before the first one.
static void set_default_icons()
{
	// FLTK keeps copies of the images it is given.
	std::vector<Fl_RGB_Image*> images;
	for (const AppIcon& icon : load_app_icons())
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
		where->Set(rootX, rootY);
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
		fltk::create_radio_button,
		fltk::create_button,
		fltk::go_alert,
		fltk::go_menu,
	};
	return &drivers;
}
