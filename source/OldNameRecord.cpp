#include "OldNameRecord.h"

#include "CorrectionEngine.h"

#include <HeldFile.h>

#include <DataIO.h>
#include <Message.h>
#include <OS.h>
#include <Volume.h>

#include <vector>

static const char* const kSidecarName = ".Tailwright-OldName";
static const char* const kRecordAttribute = "Tailwright:OldName";
// The platform's non-replacing rename holds the directory's lock as briefly.
static const bigtime_t kDirectoryPatience = 5000000;
static const bigtime_t kRetryDelay = 1000;

static status_t RefInDirectory(const BEntry* entry, const char* leaf, entry_ref* ref)
{
	status_t status = entry->GetRef(ref);
	return status == B_OK ? ref->set_name(leaf) : status;
}

// A name that a record may give back: a plain leaf, not the temporary name.
static bool IsRecordedName(const BString& name)
{
	return name != "" && name != kTempName && name != "." && name != ".."
		&& name.FindFirst("/") < 0 && name.Length() < B_FILE_NAME_LENGTH;
}

// Locks the entry's directory, which the platform's renames lock too where
// the file system cannot refuse to replace by itself.
static status_t LockDirectory(const BEntry* entry, BNode* directory)
{
	entry_ref ref;
	status_t status = entry->GetRef(&ref);
	if (status == B_OK)
		status = directory->SetTo(ref.directory_path());
	node_ref opened;
	if (status == B_OK && (status = directory->GetNodeRef(&opened)) == B_OK
		&& (opened.device != ref.device || opened.node != ref.directory)) {
		status = B_ENTRY_NOT_FOUND;
	}
	bigtime_t deadline = system_time() + kDirectoryPatience;
	while (status == B_OK && (status = directory->Lock()) == B_BUSY && system_time() < deadline)
		snooze(kRetryDelay);
	return status;
}

// The directories whose record this thread emptied, for the job's end.
static thread_local std::vector<entry_ref> sEmptied;

static void NoteEmptied(const entry_ref& sidecar)
{
	for (const entry_ref& noted : sEmptied) {
		if (noted == sidecar)
			return;
	}
	sEmptied.push_back(sidecar);
}

OldNameRecord::OldNameRecord(BFile* file, const BEntry* entry)
	:
	fFile(file),
	fEntry(entry),
	fBeside(false)
{
	BVolume volume;
	fBeside = file->GetVolume(&volume) == B_OK && !volume.KnowsAttr();
}

status_t OldNameRecord::Write(const BString* name)
{
	if (fBeside)
		return _WriteBeside(name);
	ssize_t written = fFile->WriteAttr(kRecordAttribute, B_RAW_TYPE, 0, name->String(),
		name->Length() + 1);
	if (written >= 0)
		return B_OK;
	// The value may be there without its type code.
	fFile->RemoveAttr(kRecordAttribute);
	return static_cast<status_t>(written);
}

status_t OldNameRecord::_WriteBeside(const BString* name)
{
	BNode directory;
	entry_ref sidecar;
	status_t status = LockDirectory(fEntry, &directory);
	if (status == B_OK)
		status = RefInDirectory(fEntry, kSidecarName, &sidecar);
	bool made = false;
	if (status == B_OK)
		status = _Claim(sidecar, name, &made);
	// A record's name, too, must be on the volume before the file takes the
	// temporary one.
	if (status == B_OK && made && (status = directory.Sync()) != B_OK)
		Remove();
	return status;
}

// With the directory locked: nobody else makes or removes a record. One
// there already is written over, unless it is a live correction's, or a
// leftover's, which goes with it.
status_t OldNameRecord::_Claim(const entry_ref& sidecar, const BString* name, bool* made)
{
	entry_ref temporary(sidecar);
	temporary.set_name(kTempName);
	status_t status = fSidecar.SetTo(&sidecar, B_READ_WRITE);
	*made = status == B_ENTRY_NOT_FOUND;
	if (*made) {
		if (BEntry(&temporary).Exists())
			return B_FILE_EXISTS;
		status = fSidecar.SetTo(&sidecar, B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS);
	}
	if (status == B_OK) {
		NoteEmptied(sidecar);
		status = fSidecar.Lock();
	}
	if (status == B_OK && !*made && BEntry(&temporary).Exists())
		status = B_FILE_EXISTS;
	if (status == B_OK)
		status = _Fill(name);
	if (status != B_OK)
		fSidecar.Unset();
	return status;
}

// The name and the file's size, over whatever the record held, through to
// the volume. A longer record before is cut to this one only then: fusefat
// refuses to make a file longer by SetSize, even to the length it has.
status_t OldNameRecord::_Fill(const BString* name)
{
	off_t size;
	off_t before;
	status_t status = fFile->GetSize(&size);
	if (status == B_OK)
		status = fSidecar.GetSize(&before);
	BMessage content;
	if (status == B_OK)
		status = content.AddString("name", *name);
	if (status == B_OK)
		status = content.AddInt64("size", size);
	ssize_t length = 0;
	if (status == B_OK)
		status = content.Flatten(&fSidecar, &length);
	if (status == B_OK && before > length)
		status = fSidecar.SetSize(length);
	if (status == B_OK)
		status = fSidecar.Sync();
	// Nothing half written stays a record.
	if (status != B_OK)
		fSidecar.SetSize(0);
	return status;
}

bool OldNameRecord::Read(BString* name)
{
	if (fBeside)
		return _ReadBeside(name);
	attr_info info;
	char buffer[B_FILE_NAME_LENGTH];
	if (fFile->GetAttrInfo(kRecordAttribute, &info) != B_OK || info.size < 2
		|| info.size > B_FILE_NAME_LENGTH) {
		return false;
	}
	ssize_t length = fFile->ReadAttr(kRecordAttribute, info.type, 0, buffer, info.size);
	if (length <= 0)
		return false;
	name->SetTo(buffer, static_cast<int32>(length));
	return IsRecordedName(*name);
}

bool OldNameRecord::_ReadBeside(BString* name)
{
	entry_ref sidecar;
	if (RefInDirectory(fEntry, kSidecarName, &sidecar) != B_OK
		|| fSidecar.SetTo(&sidecar, B_READ_WRITE) != B_OK) {
		return false;
	}
	// Emptied once the file goes back, and removed at the job's end.
	NoteEmptied(sidecar);
	BMessage content;
	int64 recordedSize;
	off_t size;
	if (fSidecar.Lock() == B_OK && content.Unflatten(&fSidecar) == B_OK
		&& content.FindString("name", name) == B_OK
		&& content.FindInt64("size", &recordedSize) == B_OK && fFile->GetSize(&size) == B_OK
		&& size == recordedSize && IsRecordedName(*name)) {
		return true;
	}
	fSidecar.Unset();
	return false;
}

void OldNameRecord::Remove()
{
	if (!fBeside) {
		fFile->RemoveAttr(kRecordAttribute);
		return;
	}
	// Only the record held here: while it is, nobody else removes or makes one.
	if (fSidecar.InitCheck() == B_OK)
		fSidecar.SetSize(0);
	fSidecar.Unset();
}

void RemoveEmptiedRecords()
{
	for (const entry_ref& sidecar : sEmptied) {
		BEntry record(&sidecar);
		BNode directory;
		BFile held;
		off_t size = -1;
		entry_ref temporary(sidecar);
		temporary.set_name(kTempName);
		// Not a live correction's, nor a leftover's.
		if (LockDirectory(&record, &directory) == B_OK
			&& held.SetTo(&sidecar, B_READ_ONLY) == B_OK && held.Lock() == B_OK
			&& held.GetSize(&size) == B_OK && (size == 0 || !BEntry(&temporary).Exists())) {
			record.Remove();
		}
	}
	sEmptied.clear();
}

// A correction locks its file before the file takes the temporary name and
// unlocks it only after it is gone from there: a file locked here that still
// bears the name has no live correction.
bool StrangerHasTemporaryName(const BEntry* inDirectory)
{
	entry_ref ref;
	if (RefInDirectory(inDirectory, kTempName, &ref) != B_OK)
		return false;
	BFile file(&ref, B_READ_ONLY);
	BEntry entry(&ref);
	return file.Lock() == B_OK && NamesFile(&entry, &file);
}
