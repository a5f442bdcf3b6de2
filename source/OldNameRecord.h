// OldNameRecord: where the name of a file under the temporary name is
// kept, so that a correction cut short (a crash, a kill, a power cut) can
// be told from somebody's own file there, and undone.
//
// Where the volume keeps attributes, it is the attribute Tailwright:OldName
// of the file itself. Elsewhere (vfat, exFAT) the platform keeps attributes
// only until a restart, so it is the file ".Tailwright-OldName" beside the
// temporary name: the name and the file's size in a flattened message,
// written through to the volume before the file takes the temporary name,
// locked for as long as the correction runs, and made or judged stale only
// while the directory is locked. One belongs to the file under the
// temporary name only when its size is that file's; an empty one is none.
//
// When a correction ends the file is emptied, not removed: a FAT volume
// pays for making a file with a search of its directory for a free short
// name (0.1 s for each in a folder of 200 files on fusefat, more in larger
// ones), so the next correction in that directory writes into it again,
// and the job removes it when it ends (RemoveEmptiedRecords).
#pragma once

#include <Entry.h>
#include <File.h>
#include <String.h>

class OldNameRecord {
public:
	// The record of `file`, which `entry` names.
	OldNameRecord(BFile* file, const BEntry* entry);

	// Whether it is kept beside the file rather than on it.
	bool Beside() const { return fBeside; }

	// Records the name. Beside the file: B_BUSY while a live correction's
	// record is there, B_FILE_EXISTS while another file has the temporary
	// name; a stale one is written over.
	status_t Write(const BString* name);
	// A record that no live correction holds; beside the file it is then
	// held until Remove() or the end of this object.
	bool Read(BString* name);
	// Beside the file, the record held is emptied, for the next correction.
	void Remove();

private:
	status_t _WriteBeside(const BString* name);
	status_t _Claim(const entry_ref& sidecar, const BString* name, bool* made);
	status_t _Fill(const BString* name);
	bool _ReadBeside(BString* name);

	BFile* fFile;
	const BEntry* fEntry;
	bool fBeside;
	BFile fSidecar;  // open and locked while held
};

// Removes the emptied records beside the files this thread corrected, where
// no correction has made them a record again: at the end of a job.
void RemoveEmptiedRecords();

// Whether a file that no live correction holds bears the temporary name in
// the entry's directory: somebody's own, or a leftover that cannot go back.
bool StrangerHasTemporaryName(const BEntry* inDirectory);
