/*
 * Restores the old name, and a given type, on destruction through the caller's pointers, so both
 * strings must stay unchanged until then.
 */
#include "RenameBack.h"

#include "TypeAttribute.h"

#include <HeldFile.h>

RenameBack::RenameBack(BFile* file, BEntry* entry, const BString* name)
	:
	fFile(file),
	fEntry(entry),
	fName(name),
	fType(NULL),
	fDismissed(false)
{
}

RenameBack::~RenameBack()
{
	if (fDismissed)
		return;
	RenameHeldFile(fFile, fEntry, fName->String());
	if (fType != NULL)
		WriteType(fFile, fType);
}
