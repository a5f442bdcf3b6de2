/*
 * Compares the node_ref of an entry with that of an open node, once before a rename and once after
 * it, because the name can change hands between the two calls.
 */
#include "HeldFile.h"

#include <String.h>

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
	// Copied before the rename, since the entry answers with its new name afterwards.
	BString oldName(entry->Name());
	status_t status = entry->Rename(name, false);
	// Swapped in between the look and the rename: it goes back.
	if (status == B_OK && !NamesFile(entry, file)) {
		entry->Rename(oldName.String(), false);
		return B_ENTRY_NOT_FOUND;
	}
	return status;
}
