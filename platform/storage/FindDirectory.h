// Well-known directories.
#pragma once

#include <SupportDefs.h>

class BPath;
class BVolume;

enum directory_which {
	// $XDG_CONFIG_HOME, else ~/.config
	B_COMMON_SETTINGS_DIRECTORY = 2010,
	// $XDG_STATE_HOME, else ~/.local/state: what a program keeps of its own
	// past, such as a journal of what it did.
	B_USER_STATE_DIRECTORY = 2011,
};

// Both directories always exist for their callers, who never make them:
// what is missing of them is made on first use (0700), whatever createIt says.
status_t find_directory(directory_which which, BPath* path, bool createIt = false,
	BVolume* volume = nullptr);
