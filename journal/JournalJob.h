// JournalJob: the renames of one job in the journal (RenameJournal.h), in
// the order they were made, whether its end was recorded and whether it was
// taken back.
#pragma once

#include "JournalRename.h"

#include <vector>

struct JournalJob {
	int64 job = 0;
	// When it began, in seconds since the epoch.
	int64 time = 0;
	// All of them, or as many as the reader asked for; renameCount counts
	// them all.
	std::vector<JournalRename> renames;
	int64 renameCount = 0;
	// Its end was recorded. A job whose end was not may still run, or may
	// have been cut short (RenameJournal::IsRunning tells).
	bool ended = false;
	bool undone = false;
	int64 undoneTime = 0;
};
