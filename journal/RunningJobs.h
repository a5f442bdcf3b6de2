// RunningJobs: which jobs of the journal (RenameJournal.h) still run. A job
// holds a lock on the byte of its number in `journal.running` beside the
// journal from its start to its end. The lock is its opening's, so the
// kernel lets go of it when the job's process ends, however it ends: a job
// cut short by a crash or `kill -9` is seen to have ended, although its end
// was never recorded. The file stays empty.
//
// Threading: one thread at a time uses an object.
#pragma once

#include <File.h>
#include <String.h>

class RunningJobs {
public:
	RunningJobs();
	~RunningJobs();

	RunningJobs(const RunningJobs&) = delete;
	RunningJobs& operator=(const RunningJobs&) = delete;

	// The file the marks are kept in; before any other call.
	void SetPath(const BString& path) { fPath = path; }

	// Marks the job running, as this object's one job.
	status_t Hold(int64 job);
	void Release();
	// Whether another object, in this process or another, holds the job.
	bool IsRunning(int64 job);

private:
	status_t _Open();

	BString fPath;
	BFile fFile;
	int64 fHeld;
};
