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
	// Nanoseconds since the epoch, 0 where the volume keeps none: a file
	// made since on a freed inode number is not the one renamed.
	int64 birth = 0;
	BString oldPath;
	BString newPath;
};
