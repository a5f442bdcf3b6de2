#include "CorrectionEngine.h"

#include "CorrectionRecord.h"
#include "ExtensionRule.h"
#include "RenameBack.h"
#include "StatusReport.h"
#include "TypeAttribute.h"

#include <HeldFile.h>
#include <PlainWords.h>

#include <ContentWindow.h>
#include <Policy.h>

#include <Message.h>
#include <MimeType.h>
#include <Path.h>
#include <PlatformCommand.h>
#include <ProgramRun.h>

#include <unistd.h>

#include <cstdio>
#include <string>

const char* const kTempName = ".Tailwright-TempFile";
static const char* const kNoType = "application/octet-stream";

// mimeset on the file's path, waited for; its result is not examined. The
// file then bears the temporary name, which has no extension. The path is
// mimeset's one argument as it is, with no shell to read it: a name from
// outside never becomes a command line.
static void RunMimeset(const BPath& path)
{
	std::string mimeset;
	if (find_platform_command("mimeset", &mimeset) != B_OK)
		return;
	const char* const argv[] = {"mimeset", path.Path(), nullptr};
	int waitStatus;
	run_program(mimeset.c_str(), argv, environ, &waitStatus);
}

// No type was found: the old one goes back on the file and serves instead.
static void RevertToOldType(BFile* file, const BString* oldType, ContentWindow* content,
	BString* newType)
{
	printf("mimeset couldn't assign a filetype, reverting to the old one.");
	// A type the content contradicts was left from other content: the
	// file counts as having had none.
	BString revertTo(detection::RevertedType(oldType->String(), content).c_str());
	WriteType(file, &revertTo);
	*newType = revertTo;
}

// The name's extension by the extension rule, with its dot; "" when none.
static std::string ExtensionOf(BString* name)
{
	if (!HasExtension(name))
		return "";
	return name->String() + name->FindLast(".");
}

// The name the file is to bear: its stem and the type's extension, or the
// name it bears where the content confirms it, and where the name ends in
// a whole-name glob, that whole glob replaced (detection/Policy.h).
static BString NameForType(BString* name, const BMimeType& detected, const char* extension,
	ContentWindow* content)
{
	BString canonical;
	if (detected.GetCanonicalType(&canonical) != B_OK)
		canonical = detected.Type();
	return detection::NameFor(name->String(), ExtensionOf(name), canonical.String(), extension,
		content).c_str();
}

// The extension the type asks for, without its dot; false, after a report
// where one is due, when the type gives none.
static bool ExtensionForType(const BString& type, BMimeType* mime, std::string* extension)
{
	status_t status = mime->SetTo(type.String());
	if (status != B_OK) {
		error_check("mime.SetTo(newType)", status);
		return false;
	}
	BMessage extensions;
	status = mime->GetFileExtensions(&extensions);
	if (status != B_OK) {
		error_check("mime.GetFileExtensions(&extensions)", status);
		return false;
	}
	*extension = detection::PreferredExtensionOf(type.String(), extensions);
	const char* first;
	return extensions.FindString("extensions", &first) == B_OK;
}

// Why a rename to `wanted` failed, told to the observer.
static void TellRenameFailure(JobObserver& observer, const BString* name, status_t status,
	const char* wanted)
{
	FileOutcome outcome = RenameFailure(status);
	observer.FileKept(name->String(), outcome,
		outcome == FileOutcome::kNameTaken ? wanted : PlainWords(status).String());
}

// Why the type gave no extension: an empty file has nothing to tell by, and
// text keeps its name, which is right already where it says no other format.
static void TellNoExtension(JobObserver& observer, BString* name, BFile* file,
	const BString& type, const BMimeType& mime, ContentWindow* content)
{
	off_t size = -1;
	if (type == "") {
		bool empty = file->GetSize(&size) == B_OK && size == 0;
		bool rightText = !empty
			&& detection::PlainTextKeepsName(name->String(), ExtensionOf(name), content);
		observer.FileKept(name->String(), empty ? FileOutcome::kEmpty
			: rightText ? FileOutcome::kNameFits : FileOutcome::kTypeUnknown);
	} else if (mime.InitCheck() != B_OK) {
		observer.FileKept(name->String(), FileOutcome::kTypeUnknown);
	} else {
		observer.FileKept(name->String(), FileOutcome::kNoExtensionForType, type.String());
	}
}

void Tailwright(BFile* file, BEntry* entry, BString* name, BString* oldType,
	JobObserver* observer)
{
	JobObserver& told = observer != nullptr ? *observer : JobObserver::Nobody();
	CorrectionRecord record(file, entry);
	if (!record.Begin(name)) {
		TellRenameFailure(told, name, record.Failure(), kTempName);
		return;
	}
	RenameBack renameBack(file, entry, name);

	status_t status = RemoveType(file);
	if (status != B_OK && status != B_ENTRY_NOT_FOUND) {
		error_check("file->RemoveAttr(BEOS:TYPE) ", status);
		told.FileKept(name->String(), FileOutcome::kCannotCorrect, PlainWords(status).String());
		return;
	}
	BPath path;
	if ((status = path.SetTo(entry)) != B_OK) {
		renameBack.AlsoWriteBackType(oldType);
		told.FileKept(name->String(), FileOutcome::kCannotCorrect, PlainWords(status).String());
		return;
	}
	RunMimeset(path);

	BString newType;
	ReadType(file, &newType);
	ContentWindow content(file->Descriptor());
	if (newType == kNoType || newType == "")
		RevertToOldType(file, oldType, &content, &newType);

	BMimeType mime;
	std::string extension;
	if (!ExtensionForType(newType, &mime, &extension)) {
		TellNoExtension(told, name, file, newType, mime, &content);
		return;
	}
	BString newName = NameForType(name, mime, extension.c_str(), &content);
	if (newName == *name) {
		told.FileKept(name->String(), FileOutcome::kNameFits);
		return;
	}

	status = RenameHeldFile(file, entry, newName.String());
	if (status == B_OK) {
		renameBack.Dismiss();
		told.FileRenamed(file, entry, name->String());
	} else {
		error_check("entry->Rename(newName)", status);
		TellRenameFailure(told, name, status, newName.String());
	}
}
