// Tailwright gives files the extension that matches their content.
//
// Every way in ends in HandleRefs: the file manager's add-on call
// (process_refs), files dropped on the window or opened with the
// application, and the command line. HandleRefs settles the correction style
// of a job once, then hands each file to Tailwright, the engine: it moves the
// file to a temporary name without extension, lets mimeset detect its type
// afresh, and renames it to its stem plus the type's preferred extension.
// Every failure after the first rename puts the old name back.

#include "tw.h"

#include "CorrectionRecord.h"
#include "Leftover.h"
#include "SettingsFile.h"
#include "mouseWin.h"
#include "twApp.h"

#include <ContentWindow.h>
#include <NamePolicy.h>
#include <PreferredExtensions.h>

#include <MenuItem.h>
#include <MimeType.h>
#include <Path.h>
#include <PopUpMenu.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

const char* const kTempName = ".Tailwright-TempFile";
static const char* const kTypeAttribute = "BEOS:TYPE";
static const char* const kNoType = "application/octet-stream";
static const int32 kExtensionWindow = 6;

int main()
{
	new twApp;
	be_app->Run();
	return 0;
}

void process_refs(entry_ref, BMessage* message, void*)
{
	HandleRefs(message);
}

// The file's type as text; empty, after a report, when it can't be had.
static void ReadType(BNode* node, BString* type)
{
	type->SetTo("");
	attr_info info;
	status_t status = node->GetAttrInfo(kTypeAttribute, &info);
	if (status != B_OK) {
		error_check("file.GetAttrInfo(BEOS:TYPE)", status);
		return;
	}
	std::vector<char> scratch(info.size);
	ssize_t length = node->ReadAttr(kTypeAttribute, info.type, 0, scratch.data(), info.size);
	if (length < 0) {
		error_check("file.ReadAttr(BEOS:TYPE)", static_cast<status_t>(length));
		return;
	}
	// Up to the first NUL, or all of it when there is none.
	type->SetTo(scratch.data(), static_cast<int32>(length));
}

// Type code 0 and the terminating NUL, as the type was kept before.
static void WriteType(BNode* node, const BString* type)
{
	node->WriteAttr(kTypeAttribute, 0, 0, type->String(), type->Length() + 1);
}

static int8 SettingsStyle()
{
	BMessage settings;
	ReadSettings(&settings);
	int8 style;
	if (settings.FindInt8("CorrectionStyle", &style) != B_OK)
		return kStyleCorrectOrAdd;
	return style;
}

// One file of a job; false ends the job early.
static bool HandleFile(const entry_ref& ref, int8 style)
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

	switch (style) {
		case kStyleCorrectOrAdd:
			Tailwright(&file, &entry, &name, &oldType);
			break;
		case kStyleCorrectExisting:
			if (HasExtension(&name))
				Tailwright(&file, &entry, &name, &oldType);
			break;
		case kStyleRemove:
		{
			BString stem(name);
			RemoveExtension(&stem);
			RenameHeldFile(&file, &entry, stem.String());
			break;
		}
		default:
			break;
	}
	return true;
}

void HandleRefs(BMessage* message)
{
	int8 style;
	if (message->FindInt8("style", &style) != B_OK)
		style = SettingsStyle();
	if (style == kStyleAsk) {
		style = StylePopup();
		if (style == -1)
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

int StylePopup()
{
	BPoint where;
	mouseWin* window = new mouseWin(&where);
	window->Show();
	thread_id thread = window->Thread();
	window->PostMessage(B_QUIT_REQUESTED);
	status_t exitValue;
	wait_for_thread(thread, &exitValue);

	BPopUpMenu* menu = new BPopUpMenu("CorrectionStyle", true, true, B_ITEMS_IN_COLUMN);
	const char* const labels[] = {"Correct/Add", "Correct existing", "Remove"};
	for (const char* label : labels)
		menu->AddItem(new BMenuItem(label, NULL, 0, 0));

	int style = -1;
	BMenuItem* chosen = menu->Go(where, false, true, false);
	if (chosen != NULL) {
		for (int i = 0; i < 3; i++) {
			if (strcmp(chosen->Label(), labels[i]) == 0)
				style = i;
		}
	}
	delete menu;
	return style;
}

// The name's extension by the extension rule, with its dot; "" when none.
static std::string ExtensionOf(BString* name)
{
	if (!HasExtension(name))
		return "";
	return name->String() + name->FindLast(".");
}

// Whether the name the file bears stays: the content confirms it (see
// detection/NamePolicy.h).
static bool ContentConfirmsName(BString* name, const BMimeType& detected,
	const char* extension, ContentWindow* content)
{
	BString canonical;
	if (detected.GetCanonicalType(&canonical) != B_OK)
		return false;
	return detection::KeepsName(name->String(), ExtensionOf(name), canonical.String(),
		extension, content);
}

bool NamesFile(const BEntry* entry, const BNode* file)
{
	node_ref named;
	node_ref held;
	return entry->GetNodeRef(&named) == B_OK && file->GetNodeRef(&held) == B_OK
		&& named == held;
}

status_t RenameHeldFile(BNode* file, BEntry* entry, const char* name)
{
	if (!NamesFile(entry, file))
		return B_ENTRY_NOT_FOUND;
	BString oldName(entry->Name());
	status_t status = entry->Rename(name, false);
	// Swapped in between the look and the rename: it goes back.
	if (status == B_OK && !NamesFile(entry, file)) {
		entry->Rename(oldName.String(), false);
		return B_ENTRY_NOT_FOUND;
	}
	return status;
}

void Tailwright(BFile* file, BEntry* entry, BString* name, BString* oldType)
{
	BString newName(*name);
	CorrectionRecord record(file, entry);
	if (!record.Begin(name))
		return;

	status_t status = file->RemoveAttr(kTypeAttribute);
	if (status != B_OK && status != B_ENTRY_NOT_FOUND) {
		error_check("file->RemoveAttr(BEOS:TYPE) ", status);
		RenameHeldFile(file, entry, name->String());
		return;
	}

	BPath path;
	if (path.SetTo(entry) != B_OK) {
		RenameHeldFile(file, entry, name->String());
		WriteType(file, oldType);
		return;
	}
	BString command(path.Path());
	makeShellSafe(&command);
	command.Prepend("mimeset ");
	system(command.String());

	BString newType;
	ReadType(file, &newType);
	ContentWindow content(file->Descriptor());
	if (newType == kNoType || newType == "") {
		printf("mimeset couldn't assign a filetype, reverting to the old one.");
		// A type the content contradicts was left from other content: the
		// file counts as having had none.
		BString revertTo(detection::IsStaleType(oldType->String(), &content) ? "" : *oldType);
		WriteType(file, &revertTo);
		newType = revertTo;
	}

	BMimeType mime;
	status = mime.SetTo(newType.String());
	if (status != B_OK) {
		error_check("mime.SetTo(newType)", status);
		RenameHeldFile(file, entry, name->String());
		return;
	}
	BMessage extensions;
	status = mime.GetFileExtensions(&extensions);
	if (status != B_OK) {
		error_check("mime.GetFileExtensions(&extensions)", status);
		RenameHeldFile(file, entry, name->String());
		return;
	}
	const char* first;
	std::string extension = detection::PreferredExtensionOf(newType.String(), extensions);
	if (extensions.FindString("extensions", &first) != B_OK
		|| ContentConfirmsName(name, mime, extension.c_str(), &content)) {
		RenameHeldFile(file, entry, name->String());
		return;
	}

	RemoveExtension(&newName);
	newName << "." << extension.c_str();
	status = RenameHeldFile(file, entry, newName.String());
	if (status != B_OK) {
		error_check("entry->Rename(newName)", status);
		RenameHeldFile(file, entry, name->String());
	}
}

bool HasExtension(BString* name)
{
	int32 length = name->Length();
	int32 dot = name->FindLast(".");
	// "Dr. Who" is a name, not "Dr" with an extension: what follows the
	// dot holds a space.
	return dot >= 0 && dot >= length - kExtensionWindow && dot < length
		&& strchr(name->String() + dot, ' ') == nullptr;
}

void RemoveExtension(BString* name)
{
	if (HasExtension(name)) {
		int32 dot = name->FindLast(".");
		name->Remove(dot, name->Length() - dot);
	}
}

// The characters a shell still interprets inside double quotes.
static bool IsSpecialInQuotes(char c)
{
	return c == '"' || c == '$' || c == '`' || c == '\\';
}

void makeShellSafe(BString* path)
{
	for (int32 i = 0; i < path->Length(); i++) {
		if (IsSpecialInQuotes(path->ByteAt(i))) {
			path->Insert("\\", i);
			i++;
		}
	}
	path->Prepend("\"");
	path->Append("\"");
}

void error_check(const char* label, status_t status)
{
	static const struct {
		status_t code;
		const char* text;
	} kNames[] = {
		{B_OK, "B_OK \n"},
		{B_ERROR, "B_ERROR \n"},
		{B_ENTRY_NOT_FOUND, "B_ENTRY_NOT_FOUND \n"},
		{B_FILE_ERROR, "B_FILE_ERROR \n"},
		{B_NOT_ALLOWED, "B_NOT_ALLOWED \n"},
		{B_DEVICE_FULL, "B_DEVICE_FULL \n"},
		{B_NO_MEMORY, "B_NO_MEMORY \n"},
		{B_BAD_VALUE, "B_BAD_VALUE \n"},
		{B_BUSY, "B_BUSY \n"},
		{B_NO_INIT, "B_NO_INIT \n"},
		{B_PERMISSION_DENIED, "B_PERMISSION_DENIED \n"},
		{B_FILE_EXISTS, "B_FILE_EXISTS \n"},
		{B_BAD_INDEX, "B_BAD_INDEX \n"},
		{B_BAD_TYPE, "B_BAD_TYPE \n"},
		{B_NAME_NOT_FOUND, "B_NAME_NOT_FOUND \n"},
	};
	fputs(label, stdout);
	for (const auto& name : kNames) {
		if (name.code == status)
			fputs(name.text, stdout);
	}
}
