// Well-known directories.
#pragma once

#include <SupportDefs.h>

class BPath;
class BVolume;

enum directory_which {
	// $XDG_CONFIG_HOME, else ~/.config
	B_COMMON_SETTINGS_DIRECTORY = 2010,
};

// With createIt false the directory is never created.
status_t find_directory(directory_which which, BPath* path, bool createIt = false,
	BVolume* volume = nullptr);
