// The extension corrector's free functions: the add-on entry, the job
// handler, the style chooser, the correction engine and its helpers.
#pragma once

#include <Entry.h>
#include <File.h>
#include <Message.h>
#include <String.h>

// Correction styles.
enum {
	kStyleCorrectOrAdd = 0,
	kStyleCorrectExisting = 1,
	kStyleRemove = 2,
	kStyleAsk = 3,
};

// Message commands.
enum {
	kMsgRefs = 'refs',
};

extern const char* const kTempName;

extern "C" __attribute__((visibility("default"))) void process_refs(entry_ref directory,
	BMessage* message, void* reserved);

void HandleRefs(BMessage* message);
int StylePopup();
void Tailwright(BFile* file, BEntry* entry, BString* name, BString* oldType);
bool HasExtension(BString* name);
void RemoveExtension(BString* name);
void makeShellSafe(BString* path);
void error_check(const char* label, status_t status);

// Whether the entry's name is, right now, a name of the open file.
bool NamesFile(const BEntry* entry, const BNode* file);
// Renames the entry (clobber false) only while it names the open file, so a
// file moved away and replaced under its name, by a link or anything else,
// is never renamed in its stead: B_ENTRY_NOT_FOUND then.
status_t RenameHeldFile(BNode* file, BEntry* entry, const char* name);
