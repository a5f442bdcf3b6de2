#include "Leftover.h"

#include "CorrectionEngine.h"
#include "ExtensionRule.h"
#include "OldNameRecord.h"

#include <HeldFile.h>
#include <ShownText.h>

#include <cstdio>
#include <cstring>

// Names tried beside a taken one, after it.
static const int kMaxCandidates = 1000;

// The recorded name itself first, then "stem (n).ext" by the extension rule,
// the stem cut (at a character's start) where the whole would be too long.
static BString Candidate(const BString& name, int n)
{
	if (n == 1)
		return name;
	BString stem(name);
	RemoveExtension(&stem);
	// What follows the stem, empty without an extension: "photo.jpg" with n = 2 splits into
	// "photo" and ".jpg" and becomes "photo (2).jpg".
	BString extension(name.String() + stem.Length());
	char number[16];
	snprintf(number, sizeof(number), " (%d)", n);
	int32 room = B_FILE_NAME_LENGTH - 1 - extension.Length() - static_cast<int32>(strlen(number));
	int32 cut = stem.Length() > room ? room : stem.Length();
	// UTF-8 continuation bytes have the top bits 10; stepping back over them keeps a character
	// from being split.
	while (cut > 0 && (stem.ByteAt(cut) & 0xC0) == 0x80)
		cut--;
	stem.Truncate(cut);
	stem << number << extension;
	return stem;
}

// Renames the leftover to the first free candidate; its status.
static status_t GiveNameBack(BFile* leftover, BEntry* entry, const BString& name)
{
	// Starts as "taken" so that the loop runs; any status other than a taken name ends it at once.
	status_t status = B_FILE_EXISTS;
	for (int n = 1; n <= kMaxCandidates && status == B_FILE_EXISTS; n++)
		status = RenameHeldFile(leftover, entry, Candidate(name, n).String());
	return status;
}

bool RecoverLeftover(BFile* file, BEntry* entry)
{
	BFile other;
	BEntry otherEntry;
	BFile* leftover = file;
	BEntry* leftoverEntry = entry;
	if (strcmp(entry->Name(), kTempName) != 0) {
		entry_ref ref;
		if (entry->GetRef(&ref) != B_OK || ref.set_name(kTempName) != B_OK
			|| other.SetTo(&ref, B_READ_WRITE) != B_OK || otherEntry.SetTo(&ref) != B_OK) {
			return false;
		}
		leftover = &other;
		leftoverEntry = &otherEntry;
	}
	if (leftover->Lock() != B_OK)
		return false;
	OldNameRecord record(leftover, leftoverEntry);
	BString oldName;
	bool recovered = false;
	if (record.Read(&oldName)) {
		status_t status = GiveNameBack(leftover, leftoverEntry, oldName);
		recovered = status == B_OK;
		// Names as a person is shown them: none acts on the terminal.
		const BString shown = ShownText(oldName.String());
		if (!recovered) {
			printf("An interrupted correction left a file as %s; it cannot go back to \"%s\","
				" so it stays there.\n", kTempName, shown.String());
		} else if (oldName == leftoverEntry->Name()) {
			printf("Recovered \"%s\" from an interrupted correction.\n", shown.String());
		} else {
			printf("Recovered \"%s\" from an interrupted correction as \"%s\" (its name is"
				" taken).\n", shown.String(), ShownText(leftoverEntry->Name()).String());
		}
		if (recovered)
			record.Remove();
	}
	leftover->Unlock();
	return recovered;
}
