#include "JobHandler.h"

#include "CorrectionEngine.h"
#include "ExtensionRule.h"
#include "JobRecord.h"
#include "Leftover.h"
#include "OldNameRecord.h"
#include "SettingsFile.h"
#include "StatusReport.h"
#include "StylePopup.h"
#include "TypeAttribute.h"

#include <HeldFile.h>
#include <PlainWords.h>

#include <File.h>
#include <Path.h>

static const char* const kStyleField = "style";

status_t AddStyle(BMessage* job, CorrectionStyle style)
{
	return job->AddInt8(kStyleField, static_cast<int8>(style));
}

void process_refs(entry_ref, BMessage* message, void*)
{
	HandleRefs(message);
}

// The job's own style, else the settings file's, else the first. `own`
// says whether the job named it, as a command-line job does.
static CorrectionStyle JobStyle(const BMessage* job, bool* own)
{
	int8 value;
	*own = job->FindInt8(kStyleField, &value) == B_OK;
	if (*own)
		return static_cast<CorrectionStyle>(value);
	BMessage settings;
	ReadSettings(&settings);
	CorrectionStyle style = CorrectionStyle::kCorrectOrAdd;
	FindCorrectionStyle(settings, &style);
	return style;
}

// What the rename of style 2 came to, told to the observer.
static void TellRemoval(JobObserver* observer, BFile* file, BEntry* entry, const BString& name,
	const BString& stem, status_t status)
{
	if (stem == name)
		observer->FileKept(name.String(), FileOutcome::kNoExtensionToRemove);
	else if (stem.Length() == 0)
		observer->FileKept(name.String(), FileOutcome::kNoNameLeft);
	else if (status == B_OK)
		observer->FileRenamed(file, entry, name.String());
	else if (status == B_FILE_EXISTS)
		observer->FileKept(name.String(), FileOutcome::kNameTaken, stem.String());
	else
		observer->FileKept(name.String(), RenameFailure(status), PlainWords(status).String());
}

static void ApplyStyle(CorrectionStyle style, BFile* file, BEntry* entry, BString* name,
	BString* oldType, JobObserver* observer)
{
	switch (style) {
		case CorrectionStyle::kCorrectOrAdd:
			Tailwright(file, entry, name, oldType, observer);
			break;
		case CorrectionStyle::kCorrectExisting:
			if (HasExtension(name))
				Tailwright(file, entry, name, oldType, observer);
			else
				observer->FileKept(name->String(), FileOutcome::kNoExtensionToCorrect);
			break;
		case CorrectionStyle::kRemove:
		{
			BString stem(*name);
			RemoveExtension(&stem);
			status_t status = RenameHeldFile(file, entry, stem.String());
			TellRemoval(observer, file, entry, *name, stem, status);
			break;
		}
		default:
			observer->FileKept(name->String(), FileOutcome::kUnknownStyle);
			break;
	}
}

// One file of a job; false ends the job early.
static bool HandleFile(const entry_ref& ref, CorrectionStyle style, JobObserver* observer)
{
	BEntry entry(&ref, false);
	BPath path;
	status_t status = path.SetTo(&entry);
	if (status != B_OK) {
		error_check("path.SetTo(&ref)", status);
		observer->FileKept(ref.name, FileOutcome::kCannotOpen, PlainWords(status).String());
		return false;
	}
	BFile file;
	status = file.SetTo(&ref, B_READ_WRITE);
	if (status != B_OK) {
		error_check("file.SetTo(&ref)", status);
		observer->FileKept(ref.name, OpenFailure(status), PlainWords(status).String());
		return false;
	}
	BString oldType;
	ReadType(&file, &oldType);
	// Whatever the style: a directory must not stay blocked by a leftover,
	// which may be this very file.
	RecoverLeftover(&file, &entry);
	BString name(entry.Name());
	ApplyStyle(style, &file, &entry, &name, &oldType, observer);
	return true;
}

// The files after the one the job ended at, which stay in the message.
static void TellNotReached(const BMessage* message, const entry_ref& endedAt,
	JobObserver* observer)
{
	entry_ref later;
	for (int32 index = 1; message->FindRef("refs", index, &later) == B_OK; index++) {
		observer->FileBegun(later);
		observer->FileKept(later.name, FileOutcome::kNotReached, endedAt.name);
	}
}

void HandleRefs(BMessage* message)
{
	bool ownStyle;
	CorrectionStyle style = JobStyle(message, &ownStyle);
	if (style == CorrectionStyle::kAsk) {
		style = StylePopup();
		if (style == CorrectionStyle::kNoneChosen)
			return;
	}

	type_code type;
	int32 count = 0;
	message->GetInfo("refs", &type, &count);
	JobRecord record(!ownStyle, count);
	entry_ref ref;
	while (message->FindRef("refs", &ref) == B_OK) {
		record.FileBegun(ref);
		if (!HandleFile(ref, style, &record)) {
			TellNotReached(message, ref, &record);
			break;
		}
		// The loop moves on by removing; should that ever fail, stop rather
		// than handle the same file for ever.
		if (message->RemoveData("refs", 0) != B_OK)
			break;
	}
	// The records kept beside the files for the job's corrections go with it.
	RemoveEmptiedRecords();
	record.Finish();
}
