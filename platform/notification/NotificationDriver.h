// NotificationDriver: one connection to the desktop's notification service,
// made by the notification library (NotificationDrivers.h).
//
// Threading: one thread at a time uses a driver.
#pragma once

#include "NotificationContent.h"

#include <SupportDefs.h>

#include <string>

class NotificationDriver {
public:
	virtual ~NotificationDriver() = default;

	// Whether the service has a capability ("actions", "body-markup", ...).
	virtual bool HasCapability(const char* capability) = 0;
	// Shows the notification; `id` is what the service calls it.
	virtual status_t Notify(const NotificationContent& content, uint32* id) = 0;
	// Waits, `timeout` microseconds at most, until the notification `id` is
	// answered: `action` is the key of the action chosen, or empty when the
	// notification was closed or its service went away. B_TIMED_OUT when the
	// time ran out first.
	virtual status_t WaitForAnswer(uint32 id, bigtime_t timeout, std::string* action) = 0;
	// Takes the notification off the desktop.
	virtual status_t Close(uint32 id) = 0;
};
