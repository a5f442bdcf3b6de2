// CorrectionRecord: while a file is corrected it is locked and carries its
// old name, so that a correction cut short (a crash, a kill, a power cut) can
// be told apart from somebody's own file under the temporary name, and
// undone by the next correction in that directory.
#pragma once

#include <Entry.h>
#include <File.h>
#include <String.h>

class CorrectionRecord {
public:
	// `entry` names the file; the record reads its name when it ends.
	CorrectionRecord(BFile* file, const BEntry* entry);
	// Ends with the correction, whichever way it ends. A file still under
	// the temporary name (a rename back failed) keeps its record, so that
	// the next correction in its directory gives its name back.
	~CorrectionRecord();

	// Locks the file and records its name; false, after a report, when
	// either fails and the correction must not begin.
	bool Begin(const BString* name);

private:
	BFile* fFile;
	const BEntry* fEntry;
	bool fHeld;
};

// The temporary name is taken. When a correction of ours was cut short
// there and no live one holds the file, the file goes back to its recorded
// name: true when it did.
bool RecoverLeftover(BEntry* entry);
