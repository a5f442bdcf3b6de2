// Well-known directories.
#pragma once

#include <SupportDefs.h>

class BPath;
class BVolume;

enum directory_which {
	// $XDG_CONFIG_HOME, else ~/.config
	B_COMMON_SETTINGS_DIRECTORY = 2010,
};

// The settings directory always exists for its callers, who never make it:
// what is missing of it is made on first use (0700), whatever createIt says.
status_t find_directory(directory_which which, BPath* path, bool createIt = false,
	BVolume* volume = nullptr);
