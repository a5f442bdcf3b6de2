// NotificationContent: what one desktop notification says, and the actions
// it offers, each a key that comes back when it is chosen and a label the
// person sees, as the service is to be handed it.
#pragma once

#include <SupportDefs.h>

#include <string>
#include <utility>
#include <vector>

struct NotificationContent {
	std::string summary;
	// Plain text, or the service's markup where it has "body-markup".
	std::string body;
	std::vector<std::pair<std::string, std::string>> actions;
	// A notification this one takes the place of; 0 for none.
	uint32 replaces = 0;
	// Milliseconds; -1 leaves it to the service, 0 keeps it until it is closed.
	int32 expireTimeout = -1;
	// The "resident" hint: it stays when an action is chosen.
	bool resident = false;
	// The "value" hint, a job's progress in percent; -1 for none.
	int32 progress = -1;
};
