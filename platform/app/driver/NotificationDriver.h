// NotificationDriver: one connection to the desktop's notification service,
// made by the notification library (NotificationDrivers.h).
//
// Threading: one thread at a time uses a driver.
#pragma once

#include "NotificationContent.h"

#include <NotificationAnswer.h>
#include <SupportDefs.h>

class NotificationDriver {
public:
	virtual ~NotificationDriver() = default;

	// Whether the service has a capability ("actions", "body-markup", ...).
	virtual bool HasCapability(const char* capability) = 0;
	// Shows the notification; `id` is what the service calls it.
	virtual status_t Notify(const NotificationContent& content, uint32* id) = 0;
	// Waits, `timeout` microseconds at most, for what becomes of the
	// notification `id`: B_OK and the answer, B_TIMED_OUT when the time ran
	// out first.
	virtual status_t WaitForAnswer(uint32 id, bigtime_t timeout, NotificationAnswer* answer) = 0;
	// Takes the notification off the desktop.
	virtual status_t Close(uint32 id) = 0;
};
