#include "CorrectionRecord.h"

#include "tw.h"

#include <cstdio>
#include <cstring>

static const char* const kRecordAttribute = "Tailwright:OldName";

CorrectionRecord::CorrectionRecord(BFile* file, const BEntry* entry)
	:
	fFile(file),
	fEntry(entry),
	fHeld(false)
{
}

CorrectionRecord::~CorrectionRecord()
{
	if (!fHeld)
		return;
	if (strcmp(fEntry->Name(), kTempName) != 0 || !NamesFile(fEntry, fFile))
		fFile->RemoveAttr(kRecordAttribute);
	fFile->Unlock();
}

bool CorrectionRecord::Begin(const BString* name)
{
	status_t status = fFile->Lock();
	if (status != B_OK) {
		error_check("file->Lock() ", status);
		return false;
	}
	ssize_t written = fFile->WriteAttr(kRecordAttribute, B_STRING_TYPE, 0, name->String(),
		name->Length() + 1);
	if (written < 0) {
		error_check("file->WriteAttr(Tailwright:OldName) ", static_cast<status_t>(written));
		// The value may be there without its type code.
		fFile->RemoveAttr(kRecordAttribute);
		fFile->Unlock();
		return false;
	}
	fHeld = true;
	return true;
}

// The name a leftover recorded, when it is one we may give back.
static bool ReadRecord(BNode* node, BString* name)
{
	attr_info info;
	char buffer[B_FILE_NAME_LENGTH];
	if (node->GetAttrInfo(kRecordAttribute, &info) != B_OK || info.size < 2
		|| info.size > B_FILE_NAME_LENGTH) {
		return false;
	}
	ssize_t length = node->ReadAttr(kRecordAttribute, info.type, 0, buffer, info.size);
	if (length <= 0)
		return false;
	name->SetTo(buffer, static_cast<int32>(length));
	return *name != "" && *name != kTempName && *name != "." && *name != ".."
		&& name->FindFirst("/") < 0;
}

bool RecoverLeftover(BEntry* entry)
{
	entry_ref ref;
	if (entry->GetRef(&ref) != B_OK || ref.set_name(kTempName) != B_OK)
		return false;
	BFile leftover;
	BString oldName;
	if (leftover.SetTo(&ref, B_READ_WRITE) != B_OK || leftover.Lock() != B_OK
		|| !ReadRecord(&leftover, &oldName)) {
		return false;
	}
	BEntry leftoverEntry(&ref, false);
	if (RenameHeldFile(&leftover, &leftoverEntry, oldName.String()) != B_OK) {
		printf("An interrupted correction left a file as %s; its name \"%s\" is taken,"
			" so it stays there.\n", kTempName, oldName.String());
		return false;
	}
	leftover.RemoveAttr(kRecordAttribute);
	printf("Recovered \"%s\" from an interrupted correction.\n", oldName.String());
	return true;
}
