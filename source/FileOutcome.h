// What became of a file of a job that was not renamed, and why, as the job
// handler and the engine tell it (JobObserver.h), with the sentence that
// says it to a person: "holiday is a folder", "notes.png: a file named
// notes.txt is already there".
#pragma once

#include <String.h>
#include <SupportDefs.h>

enum class FileOutcome {
	// Left as it should be: its name already fits its content.
	kNameFits,
	// Skipped by the style.
	kNoExtensionToCorrect,
	kNoExtensionToRemove,
	kNoNameLeft,
	kUnknownStyle,
	// Not opened: the detail is the status's plain words where there is one.
	kIsFolder,
	kIsLink,
	kNotRegularFile,
	kCannotOpen,
	kNotReached,  // the detail names the file the job stopped at
	// Not renamed.
	kNameTaken,  // the detail is the name
	kEmpty,
	kTypeUnknown,
	kNoExtensionForType,  // the detail is the type
	kBusy,
	kMovedAway,
	kCannotRename,
	kCannotCorrect,
};

// The outcome of a file that could not be opened, by the status of the open.
FileOutcome OpenFailure(status_t status);
// The outcome of a rename that failed, by its status.
FileOutcome RenameFailure(status_t status);

// One sentence, without a full stop, that names the file and says why.
BString DescribeOutcome(const char* name, FileOutcome outcome, const char* detail);
