// UndoResult: what taking back a job came to (JobUndo.h).
#pragma once

#include <String.h>
#include <SupportDefs.h>

#include <utility>
#include <vector>

enum class UndoRefusal {
	kNone,
	kNoJournal,  // the journal cannot be read; the status says why
	kNotRecorded,  // the undo cannot be recorded; the status says why
	kNoJobs,
	kAllUndone,  // every job in the journal was taken back
	kNoSuchJob,
	kUndoneAlready,
	kOtherJob,  // the number belongs to another job now
	kStillRunning,  // the job went on making renames for longer than undo waits
};

struct UndoResult {
	UndoRefusal refusal = UndoRefusal::kNone;
	status_t status = B_OK;
	int64 job = 0;
	int64 time = 0;
	int64 undoneTime = 0;
	// Leaf names, raw: the one the job gave, the one it has again.
	std::vector<std::pair<BString, BString>> putBack;
	// One sentence each, naming the file where the job left it, as shown
	// (ShownText.h).
	std::vector<BString> notPutBack;

	size_t Total() const { return putBack.size() + notPutBack.size(); }
};
