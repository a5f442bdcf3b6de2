/*
 * An object locks one job's byte at most, in a file opened on first use; fHeld is 0 for none, so
 * no job may be numbered 0.
 */
#include "RunningJobs.h"

#include <FileLock.h>

RunningJobs::RunningJobs()
	:
	fHeld(0)
{
}

RunningJobs::~RunningJobs()
{
	Release();
}

status_t RunningJobs::_Open()
{
	if (fFile.InitCheck() == B_OK)
		return B_OK;
	// Written to by nobody: a lock needs an opening that could write.
	return fFile.SetTo(fPath.String(), B_READ_WRITE | B_CREATE_FILE);
}

status_t RunningJobs::Hold(int64 job)
{
	// The old mark goes first, and stays gone when the new lock fails.
	Release();
	status_t status = _Open();
	if (status == B_OK)
		status = try_byte_lock(fFile.Descriptor(), job);
	if (status == B_OK)
		fHeld = job;
	return status;
}

void RunningJobs::Release()
{
	if (fHeld == 0)
		return;
	unlock_byte(fFile.Descriptor(), fHeld);
	fHeld = 0;
}

bool RunningJobs::IsRunning(int64 job)
{
	bool held = false;
	// A failed open or query counts as not running.
	return _Open() == B_OK && byte_lock_held(fFile.Descriptor(), job, &held) == B_OK && held;
}
