// The interface kit's drivers, as the platform library has them: each one
// forwards to the display library, loaded on the first call.

#include "DisplayDrivers.h"

#include "DisplayDriver.h"

#include <InterfaceDefs.h>

#include <InstallDirectory.h>

#include <dlfcn.h>

#include <cstdio>
#include <string>

// Carries the static calls of the driver classes over to a table of function pointers that the
// display library hands out. Each forwarder fetches the table through display_drivers() and passes
// its arguments on unchanged; without a table it returns a failure value that fits its return
// type. No set-up call is needed first, since whichever forwarder runs first triggers the load.
static const DisplayDrivers* load_display_drivers()
{
	const std::string path = installed_path(InstallDirectory::kHelpers, DISPLAY_LIBRARY_NAME);
	// Never closed: the display thread runs in it until the process ends.
	void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
	// dlsym() is skipped after a failed dlopen(), so that dlerror() below still describes that
	// failure; one null test then covers both a missing library and a missing symbol.
	void* entry = library != nullptr ? dlsym(library, "tailwright_display_drivers") : nullptr;
	if (entry == nullptr) {
		// dlerror() names the file.
		fprintf(stderr, "Tailwright: cannot load the display library: %s\n", dlerror());
		return nullptr;
	}
	return reinterpret_cast<decltype(&tailwright_display_drivers)>(entry)();
}

const DisplayDrivers* display_drivers()
{
	// Initialised once, while other threads calling in wait. A null result is kept too, so a
	// failed load is neither tried nor reported again.
	static const DisplayDrivers* const drivers = load_display_drivers();
	return drivers;
}

status_t DisplayDriver::Connect()
{
	const DisplayDrivers* drivers = display_drivers();
	return drivers != nullptr ? drivers->connect() : B_NO_INIT;
}

status_t DisplayDriver::GetPointer(BPoint* where, uint32* buttons)
{
	const DisplayDrivers* drivers = display_drivers();
	return drivers != nullptr ? drivers->getPointer(where, buttons) : B_NO_INIT;
}

status_t display_status()
{
	// More than a query: the first call connects and starts the display's thread.
	return DisplayDriver::Connect();
}

WindowDriver* WindowDriver::Create(BWindow* target, BRect frame, const char* title,
	const char* windowClass)
{
	const DisplayDrivers* drivers = display_drivers();
	return drivers != nullptr ? drivers->createWindow(target, frame, title, windowClass) : nullptr;
}

ViewDriver* ViewDriver::CreateView(BRect frame)
{
	const DisplayDrivers* drivers = display_drivers();
	return drivers != nullptr ? drivers->createView(frame) : nullptr;
}

ViewDriver* ViewDriver::CreateBox(BRect frame, border_style border)
{
	const DisplayDrivers* drivers = display_drivers();
	return drivers != nullptr ? drivers->createBox(frame, border) : nullptr;
}

ViewDriver* ViewDriver::CreateLabel(BRect frame)
{
	const DisplayDrivers* drivers = display_drivers();
	return drivers != nullptr ? drivers->createLabel(frame) : nullptr;
}

ViewDriver* ViewDriver::CreateRadioButton(BRect frame, bool navigable, const void* control)
{
	const DisplayDrivers* drivers = display_drivers();
	return drivers != nullptr ? drivers->createRadioButton(frame, navigable, control) : nullptr;
}

ViewDriver* ViewDriver::CreateButton(BRect frame, bool navigable, const void* control)
{
	const DisplayDrivers* drivers = display_drivers();
	return drivers != nullptr ? drivers->createButton(frame, navigable, control) : nullptr;
}

int32 AlertDriver::Go(const AlertContent& alert)
{
	const DisplayDrivers* drivers = display_drivers();
	// The driver's own answer when it has no display; button indexes start at 0.
	return drivers != nullptr ? drivers->goAlert(alert) : B_ERROR;
}

int32 MenuDriver::Go(const std::vector<MenuEntry>& entries, BPoint where)
{
	const DisplayDrivers* drivers = display_drivers();
	// Also what a menu closed without a choice gives; 0 would mean the first entry.
	return drivers != nullptr ? drivers->goMenu(entries, where) : -1;
}
