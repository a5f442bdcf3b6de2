// RenameBack: the engine's undo. Once a file bears the temporary name, every
// way out of its correction puts its old name back, unless the file got its
// new one and the undo was dismissed. Nothing the undo does is looked at or
// reported.
//
// Threading: lives on the correcting thread, inside one engine call.
#pragma once

#include <Entry.h>
#include <File.h>
#include <String.h>

class RenameBack {
public:
	// `entry` names `file` under the temporary name; `name` is the old name.
	// All three belong to the caller and outlive this object.
	RenameBack(BFile* file, BEntry* entry, const BString* name);
	// Renames the file back, then writes the old type back where asked to.
	~RenameBack();

	RenameBack(const RenameBack&) = delete;
	RenameBack& operator=(const RenameBack&) = delete;

	// The file keeps the name it bears now.
	void Dismiss() { fDismissed = true; }
	// The old type goes back too, after the old name: nothing was detected.
	void AlsoWriteBackType(const BString* type) { fType = type; }

private:
	BFile* fFile;
	BEntry* fEntry;
	const BString* fName;
	const BString* fType;
	bool fDismissed;
};
