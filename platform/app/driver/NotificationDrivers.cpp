// The notification library, loaded the first time a process asks for the
// desktop's notification service.

#include "NotificationDrivers.h"

#include <InstallDirectory.h>

#include <dlfcn.h>

#include <cstdio>

static const NotificationDrivers* load_notification_drivers()
{
	const std::string path = installed_path(InstallDirectory::kHelpers, NOTIFICATION_LIBRARY_NAME);
	// Never closed: libdbus keeps state of its own until the process ends.
	void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
	void* entry = library != nullptr ? dlsym(library, "tailwright_notification_drivers") : nullptr;
	if (entry == nullptr) {
		fprintf(stderr, "Tailwright: cannot load the notification library: %s\n", dlerror());
		return nullptr;
	}
	return reinterpret_cast<decltype(&tailwright_notification_drivers)>(entry)();
}

status_t connect_notification_service(const char* application, NotificationDriver** driver)
{
	static const NotificationDrivers* const drivers = load_notification_drivers();
	return drivers != nullptr ? drivers->connect(application, driver) : B_NO_INIT;
}
