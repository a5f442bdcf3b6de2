// JobRuns: the jobs of a stretch of the journal (RenameJournal.h), told
// apart as its records come, in the order they began. A "started" record
// begins a run of its number; every other record belongs to the latest run
// of its number, and begins one where there is none (the journals of
// earlier versions have no "started"). A journal restored or edited may
// hold one number twice: the later run is that job, and the earlier one is
// no longer a job of the journal.
//
// Threading: a value, owned by one thread at a time.
#pragma once

#include "JournalRecord.h"

#include <unordered_map>
#include <vector>

struct JobRun {
	int64 job = 0;
	// Where its first record lies, and how many bytes its lines hold.
	off_t start = 0;
	off_t size = 0;
	bool started = false;
	bool ended = false;
	// A later run has its number.
	bool superseded = false;
};

class JobRuns {
public:
	// The run the record belongs to, its line (with the line break) counted.
	size_t Add(const JournalRecord& record, off_t offset, size_t lineSize);

	const std::vector<JobRun>& Runs() const { return fRuns; }

private:
	std::vector<JobRun> fRuns;
	std::unordered_map<int64, size_t> fLatest;
};
