// NotificationAnswer: what became of a notification on the desktop
// (DesktopNotification.h): an action chosen, the notification closed, or the
// service gone, after which nothing can be answered any more.
#pragma once

#include <String.h>
#include <SupportDefs.h>

struct NotificationAnswer {
	enum Kind {
		kActionChosen,
		kClosed,
		kServiceGone,
	};

	// The reasons the service gives for a close.
	enum CloseReason {
		kExpired = 1,
		kDismissed = 2,
		kClosedByCall = 3,
		kUndefined = 4,
	};

	Kind kind = kServiceGone;
	// The key of the action chosen.
	BString action;
	uint32 reason = kUndefined;
};
