// JournalRename: one rename a job made, as the journal keeps it
// (RenameJournal.h).
#pragma once

#include <String.h>
#include <SupportDefs.h>

struct JournalRename {
	int64 job = 0;
	// Seconds since the epoch.
	int64 time = 0;
	// The file: it is put back only while the new path still names it.
	dev_t device = 0;
	ino_t node = 0;
	BString oldPath;
	BString newPath;
};
