// RenameJournal: every rename a job makes, kept so that the job can be taken
// back (tools/tailwright-undo). A text file, `tailwright/journal` in the
// user's state directory, one record a line, its fields separated by tabs:
//
//     tailwright-journal	1
//     started	JOB	TIME
//     rename	JOB	TIME	DEVICE	INODE	BIRTH	OLD PATH	NEW PATH
//     ended	JOB	TIME
//     undone	JOB	TIME
//
// TIME is in seconds since the epoch, BIRTH when the file was made, in
// nanoseconds (0 where the volume keeps no such time: inode numbers are
// reused at once); a backslash, tab or line break in a path is written
// \\, \t, \n (JournalRecord.h). Lines of another form are ignored.
//
// The journal is its own record: nothing beside it says what it holds. A
// job gets its number, one more than the newest at the journal's end (read
// backwards from there, as far as the trimmed journal reaches), with its
// first rename; "started" and "ended" say when it began and ended, and
// while it runs it holds its mark (RunningJobs.h), which its process's end
// lets go of however it ends. Jobs are told apart in the order they began
// (JobRuns.h), so a journal restored, edited or damaged never mixes one
// job's renames with another's.
//
// Every change is made under a lock (`journal.lock` beside it, which is
// never replaced), so that jobs in several processes append whole lines and
// get numbers of their own. Past kLimit bytes the oldest jobs are dropped
// until at most kKept bytes are left, the newest job and those still
// running always kept whole, however large: the journal is written anew
// beside itself and renamed over the old one. What it reads and keeps does
// not depend on the journal's size: a journal over twice kLimit is read
// from as far back as the last kLimit bytes, its newest job, those still
// running and a trim's own job reach, so a journal of a gigabyte costs a
// job, a listing or an undo what one of a megabyte does; a job further back
// is one the next trim drops.
//
// Threading: one thread at a time uses an object; processes meet at the lock.
#pragma once

#include "JournalJob.h"
#include "RunningJobs.h"

#include <File.h>
#include <String.h>

#include <cstdint>
#include <vector>

class JobRuns;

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

	// While locked. This object's job begins: it gets its number, its start
	// is recorded, and it runs until EndJob() or the end of this object.
	status_t StartJob(int64 time, int64* job);
	// Appends a rename of the job, dropping the oldest jobs when the journal
	// is full.
	status_t AppendRename(const JournalRename& rename);
	// The job's end is recorded, and it no longer runs.
	status_t EndJob(int64 time);
	status_t AppendUndone(int64 job, int64 time);
	// Every job in the journal (as far as it reaches, above), in the order
	// they began, each with at most `keptRenames` of its renames.
	status_t ReadJobs(std::vector<JournalJob>* jobs, size_t keptRenames = SIZE_MAX);

	// Whether the job may still make renames: its end is not recorded and
	// its process, another object's, runs it still. Needs no lock.
	bool IsRunning(const JournalJob& job);

	// Seconds since the epoch.
	static int64 Now();

private:
	status_t _FindDirectory();
	BString _Path(const char* leaf) const;
	status_t _NewestJob(int64* newest);
	status_t _Append(const BString& line, off_t* sizeAfter);
	status_t _Trim(off_t size);
	status_t _ReadRuns(BFile* file, off_t size, off_t* from, JobRuns* runs);
	status_t _WriteKept(BFile* file, off_t from, const std::vector<bool>& kept);

	BString fDirectory;
	BFile fLock;
	bool fLocked;
	RunningJobs fRunning;
	int64 fJob;
	// Where the job's start lies in the journal, from which on a trim reads.
	off_t fJobStart;
	// The size the last trim left: a job larger than the limit by itself is
	// not read through again at every rename, only every kKept bytes more.
	off_t fTrimmedSize;
};
