// RenameJournal: every rename a job makes, kept so that the job can be taken
// back (tools/tailwright-undo). A text file, `tailwright/journal` in the
// user's state directory, one record a line, its fields separated by tabs:
//
//     tailwright-journal	1
//     rename	JOB	TIME	DEVICE	INODE	BIRTH	OLD PATH	NEW PATH
//     undone	JOB	TIME
//
// TIME is in seconds since the epoch, BIRTH when the file was made, in
// nanoseconds (0 where the volume keeps no such time: inode numbers are
// reused at once); a backslash, tab or line break in a path is written
// \\, \t, \n. A job gets its number, one more than any in
// the journal, with its first rename. Lines of another form are ignored.
//
// Every change is made under a lock (`journal.lock` beside it, which is
// never replaced), so that jobs in several processes append whole lines and
// get numbers of their own. Past kLimit bytes the oldest jobs are dropped
// until at most kKept bytes are left, the newest job always kept whole,
// however large: the journal is written anew beside itself and renamed over
// the old one. It is read and written a block at a time, so a job's memory
// does not grow with its journal.
//
// Threading: one thread at a time uses an object; processes meet at the lock.
#pragma once

#include "JournalJob.h"

#include <File.h>
#include <String.h>

#include <vector>

class RenameJournal {
public:
	static constexpr off_t kLimit = 1024 * 1024;
	static constexpr off_t kKept = kLimit / 2;

	// The journal of the user's state directory, found when first locked.
	RenameJournal();
	// The journal in `directory`, which must exist.
	explicit RenameJournal(const char* directory);
	~RenameJournal();

	RenameJournal(const RenameJournal&) = delete;
	RenameJournal& operator=(const RenameJournal&) = delete;

	// Takes the lock, waiting a few seconds at most for another holder.
	status_t Lock();
	void Unlock();

	// While locked. The number the next job gets.
	status_t NextJob(int64* job);
	// Appends the rename, dropping the oldest jobs when the journal is full.
	status_t AppendRename(const JournalRename& rename);
	status_t AppendUndone(int64 job, int64 time);
	// Every job in the journal, oldest first.
	status_t ReadJobs(std::vector<JournalJob>* jobs);

	// Seconds since the epoch.
	static int64 Now();

private:
	status_t _FindDirectory();
	BString _Path(const char* leaf) const;
	// The last job's number as recorded beside the journal; false when none is.
	bool _ReadLastJob(int64* last);
	status_t _Append(const BString& line, off_t* sizeAfter);
	status_t _Trim(int64 keptJob, off_t* sizeAfter);

	BString fDirectory;
	BFile fLock;
	bool fLocked;
	// The size the last trim left: a job larger than the limit by itself is
	// not read through again at every rename, only every kKept bytes more.
	off_t fTrimmedSize;
};
