// CorrectionRecord: while a file is corrected it is locked and its old name
// recorded (OldNameRecord.h), so that a correction cut short (a crash, a
// kill, a power cut) can be told apart from somebody's own file under the
// temporary name, and undone by the next correction in that directory.
//
// Threading: one per correction, on the correcting thread. Corrections on
// other threads or in other processes meet it only through the file's lock
// and the temporary name, one per directory.
#pragma once

#include "OldNameRecord.h"

#include <Entry.h>
#include <OS.h>
#include <File.h>
#include <String.h>

class CorrectionRecord {
public:
	// `entry` names the file; the record reads its name when it ends.
	CorrectionRecord(BFile* file, BEntry* entry);
	// Ends with the correction, whichever way it ends. A file still under
	// the temporary name (a rename back failed) keeps its record, so that
	// the next correction in its directory gives its name back.
	~CorrectionRecord();

	// Locks the file, records its name and gives it the temporary name;
	// false, after a report, when the correction must not go on. A leftover
	// found under that name goes back first; a live correction that holds
	// it is waited for, a few seconds at most. A file that bears the
	// temporary name already is never given a record: it has one to keep,
	// or is somebody's own.
	bool Begin(const BString* name);
	// Why Begin gave up: the status it reported.
	status_t Failure() const { return fFailure; }

	// How long Begin waits for a live correction that holds the temporary
	// name: one file's detection takes milliseconds, so a few seconds are
	// plenty even for a queue of them. Tests that wait for one that never
	// ends make it short.
	static bigtime_t sHolderPatience;

private:
	status_t _TakeTemporaryName(const BString* name, const char** label);

	BFile* fFile;
	BEntry* fEntry;
	OldNameRecord fRecord;
	bool fLocked;
	status_t fFailure;
};
