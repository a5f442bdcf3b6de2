/*
 * Holds a file's lock and its old-name record for the length of one correction. Begin locks first,
 * then has the record written and the temporary name taken, trying again while that name is in
 * use. What a failed Begin had already done is left to the destructor, which goes by fLocked and
 * the entry's current name.
 */
#include "CorrectionRecord.h"

#include "CorrectionEngine.h"
#include "Leftover.h"
#include "StatusReport.h"

#include <HeldFile.h>

#include <OS.h>

#include <cstring>

static const char* const kTempRenameLabel = "entry->Rename(.Tailwright-TempFile) ";
static const char* const kRecordLabel = "file->WriteAttr(Tailwright:OldName) ";
static const bigtime_t kRetryDelay = 2000;

bigtime_t CorrectionRecord::sHolderPatience = 5000000;

CorrectionRecord::CorrectionRecord(BFile* file, BEntry* entry)
	:
	fFile(file),
	fEntry(entry),
	fRecord(file, entry),
	fLocked(false),
	fFailure(B_OK)
{
}

CorrectionRecord::~CorrectionRecord()
{
	if (!fLocked)
		return;
	// Tailwright declares its RenameBack after this object, so that one is destroyed first and the
	// name tested here is the one a rename back left.
	if (strcmp(fEntry->Name(), kTempName) != 0 || !NamesFile(fEntry, fFile))
		fRecord.Remove();
	fFile->Unlock();
}

bool CorrectionRecord::Begin(const BString* name)
{
	if (*name == kTempName) {
		error_check(kTempRenameLabel, fFailure = B_FILE_EXISTS);
		return false;
	}
	status_t status = fFile->Lock();
	if (status != B_OK) {
		error_check("file->Lock() ", fFailure = status);
		return false;
	}
	fLocked = true;
	const char* label = kRecordLabel;
	// On the file, the record is there before the file takes the temporary
	// name; beside it, it claims that name first.
	if (!fRecord.Beside())
		status = fRecord.Write(name);
	if (status == B_OK)
		status = _TakeTemporaryName(name, &label);
	if (status != B_OK)
		error_check(label, fFailure = status);
	return status == B_OK;
}

status_t CorrectionRecord::_TakeTemporaryName(const BString* name, const char** label)
{
	// One deadline covers all the waiting: 5000000 microseconds in naps of 2000 make about 2500
	// tries at most.
	bigtime_t deadline = system_time() + sHolderPatience;
	for (;;) {
		*label = kRecordLabel;
		status_t status = fRecord.Beside() ? fRecord.Write(name) : B_OK;
		if (status == B_OK) {
			*label = kTempRenameLabel;
			// A record beside the file is written anew on each pass, so a failed rename takes this
			// pass's away again.
			status = RenameHeldFile(fFile, fEntry, kTempName);
			if (status != B_OK && fRecord.Beside())
				fRecord.Remove();
		}
		if (status != B_FILE_EXISTS && status != B_BUSY)
			return status;
		*label = kTempRenameLabel;
		if (RecoverLeftover(fFile, fEntry))
			continue;
		// Held by a live correction, or freed since.
		if (StrangerHasTemporaryName(fEntry) || system_time() > deadline)
			return B_FILE_EXISTS;
		snooze(kRetryDelay);
	}
}
