// NotificationDrivers: the entry points of the notification library, which
// speaks to the desktop's notification service over D-Bus. The platform
// library loads it on first use, and only in a process that has a session
// bus: a command line, or a job without a desktop, never loads D-Bus.
//
// Threading: any thread; the library is loaded once.
#pragma once

#include "NotificationDriver.h"

struct NotificationDrivers {
	// B_OK when the session bus has an owner for the notification service's
	// name; B_NAME_NOT_FOUND when nothing serves it. Never starts a service.
	status_t (*serviceStatus)();
	// A connection to the running service for `application`; the caller
	// deletes it.
	status_t (*connect)(const char* application, NotificationDriver** driver);
};

// The notification library's name, found beside the platform library.
#define NOTIFICATION_LIBRARY_NAME "libtailwright-notification.so"

// Defined by the notification library.
extern "C" const NotificationDrivers* tailwright_notification_drivers();

// Whether notifications can be shown now: B_NO_INIT, with nothing loaded,
// when the process has no session bus (no DBUS_SESSION_BUS_ADDRESS);
// otherwise as serviceStatus says, or B_NO_INIT when the library cannot be
// loaded, which the first call says on standard error.
status_t notification_status();
// A connection to the service, on the same terms.
status_t connect_notifications(const char* application, NotificationDriver** driver);
