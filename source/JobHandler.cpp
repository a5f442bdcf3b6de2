#include "JobHandler.h"

#include "CorrectionEngine.h"
#include "ExtensionRule.h"
#include "HeldFile.h"
#include "Leftover.h"
#include "SettingsFile.h"
#include "StatusReport.h"
#include "StylePopup.h"
#include "TypeAttribute.h"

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

// The job's own style, else the settings file's, else the first.
static CorrectionStyle JobStyle(const BMessage* job)
{
	int8 value;
	if (job->FindInt8(kStyleField, &value) == B_OK)
		return static_cast<CorrectionStyle>(value);
	BMessage settings;
	ReadSettings(&settings);
	CorrectionStyle style = CorrectionStyle::kCorrectOrAdd;
	FindCorrectionStyle(settings, &style);
	return style;
}

static void ApplyStyle(CorrectionStyle style, BFile* file, BEntry* entry, BString* name,
	BString* oldType)
{
	switch (style) {
		case CorrectionStyle::kCorrectOrAdd:
			Tailwright(file, entry, name, oldType);
			break;
		case CorrectionStyle::kCorrectExisting:
			if (HasExtension(name))
				Tailwright(file, entry, name, oldType);
			break;
		case CorrectionStyle::kRemove:
		{
			BString stem(*name);
			RemoveExtension(&stem);
			RenameHeldFile(file, entry, stem.String());
			break;
		}
		default:
			break;
	}
}

// One file of a job; false ends the job early.
static bool HandleFile(const entry_ref& ref, CorrectionStyle style)
{
	BEntry entry(&ref, false);
	BPath path;
	status_t status = path.SetTo(&entry);
	if (status != B_OK) {
		error_check("path.SetTo(&ref)", status);
		return false;
	}
	BFile file;
	status = file.SetTo(&ref, B_READ_WRITE);
	if (status != B_OK) {
		error_check("file.SetTo(&ref)", status);
		return false;
	}
	BString oldType;
	ReadType(&file, &oldType);
	// Whatever the style: a directory must not stay blocked by a leftover,
	// which may be this very file.
	RecoverLeftover(&file, &entry);
	BString name(entry.Name());
	ApplyStyle(style, &file, &entry, &name, &oldType);
	return true;
}

void HandleRefs(BMessage* message)
{
	CorrectionStyle style = JobStyle(message);
	if (style == CorrectionStyle::kAsk) {
		style = StylePopup();
		if (style == CorrectionStyle::kNoneChosen)
			return;
	}

	entry_ref ref;
	while (message->FindRef("refs", &ref) == B_OK) {
		if (!HandleFile(ref, style))
			return;
		// The loop moves on by removing; should that ever fail, stop rather
		// than handle the same file for ever.
		if (message->RemoveData("refs", 0) != B_OK)
			return;
	}
}
