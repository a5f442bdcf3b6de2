// NotificationDrivers: the entry point of the notification library, which
// speaks to the desktop's notification service over D-Bus. The platform
// library loads it on first use (DesktopNotification.h asks only where the
// process has a session bus).
//
// Threading: any thread; the library is loaded once.
#pragma once

#include "NotificationDriver.h"

struct NotificationDrivers {
	// A connection to the running service for `application`, which the
	// caller deletes; B_NAME_NOT_FOUND when nothing serves the service's
	// name. Never starts a service.
	status_t (*connect)(const char* application, NotificationDriver** driver);
};

// The notification library's name, found beside the platform library.
#define NOTIFICATION_LIBRARY_NAME "libtailwright-notification.so"

// Defined by the notification library.
extern "C" const NotificationDrivers* tailwright_notification_drivers();

// A connection, as `connect` makes it; B_NO_INIT when the library cannot be
// loaded, which the first call says on standard error.
status_t connect_notification_service(const char* application, NotificationDriver** driver);
