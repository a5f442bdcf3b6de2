/*
 * Maps failed calls to reasons and reasons to words. A status from opening or renaming a file
 * becomes a FileOutcome, which an observer receives with the file's name and a detail string. The
 * job's record then has DescribeOutcome build the sentence its report keeps. Nothing here holds
 * state, so the calls need no order.
 */
#include "FileOutcome.h"

FileOutcome OpenFailure(status_t status)
{
	switch (status) {
		case B_IS_A_DIRECTORY: return FileOutcome::kIsFolder;
		case B_LINK_LIMIT: return FileOutcome::kIsLink;
		case B_BAD_TYPE: return FileOutcome::kNotRegularFile;
		// A status without a case of its own keeps its meaning only through the detail, which the
		// job handler fills with the status's plain words.
		default: return FileOutcome::kCannotOpen;
	}
}

FileOutcome RenameFailure(status_t status)
{
	switch (status) {
		// The sentence for this outcome needs the taken name as its detail, not status words, so
		// TellRemoval handles B_FILE_EXISTS itself before it calls here.
		case B_FILE_EXISTS: return FileOutcome::kNameTaken;
		case B_BUSY: return FileOutcome::kBusy;
		// RenameHeldFile returns this status when the entry no longer names the open file, hence
		// the wording about a moved or replaced file.
		case B_ENTRY_NOT_FOUND: return FileOutcome::kMovedAway;
		default: return FileOutcome::kCannotRename;
	}
}

BString DescribeOutcome(const char* name, FileOutcome outcome, const char* detail)
{
	BString sentence(name);
	// Without a default label, a compiler can warn when a new outcome lacks a sentence. Outcomes
	// that don't print the detail ignore whatever was passed.
	switch (outcome) {
		case FileOutcome::kNameFits:
			return sentence << " already has the right name";
		case FileOutcome::kNoExtensionToCorrect:
			return sentence << " was skipped: it has no extension to correct";
		case FileOutcome::kNoExtensionToRemove:
			return sentence << " has no extension to remove";
		case FileOutcome::kNoNameLeft:
			return sentence << ": without its extension no name would be left";
		case FileOutcome::kUnknownStyle:
			return sentence << " was left alone: the correction style is unknown";
		case FileOutcome::kIsFolder:
			return sentence << " is a folder";
		case FileOutcome::kIsLink:
			return sentence << " is a symbolic link";
		case FileOutcome::kNotRegularFile:
			return sentence << " is not a regular file";
		case FileOutcome::kCannotOpen:
			return sentence << " could not be opened: " << detail;
		case FileOutcome::kNotReached:
			return sentence << " was not reached: the job stopped at " << detail;
		case FileOutcome::kNameTaken:
			return sentence << ": a file named " << detail << " is already there";
		case FileOutcome::kEmpty:
			return sentence << " is empty, nothing to tell its type by";
		case FileOutcome::kTypeUnknown:
			return sentence << ": its type could not be told";
		case FileOutcome::kNoExtensionForType:
			return sentence << ": its type, " << detail << ", has no extension";
		case FileOutcome::kBusy:
			return sentence << " is being corrected by another job";
		case FileOutcome::kMovedAway:
			return sentence << " was moved or replaced while it was corrected";
		case FileOutcome::kCannotRename:
			return sentence << " could not be renamed: " << detail;
		case FileOutcome::kCannotCorrect:
			return sentence << " could not be corrected: " << detail;
	}
	return sentence;
}
