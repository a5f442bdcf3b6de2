// JournalJob: the renames of one job in the journal (RenameJournal.h), in
// the order they were made, and whether the job was taken back.
#pragma once

#include "JournalRename.h"

#include <vector>

struct JournalJob {
	int64 job = 0;
	// When its first rename was made, in seconds since the epoch.
	int64 time = 0;
	std::vector<JournalRename> renames;
	bool undone = false;
	int64 undoneTime = 0;
};
