// Renames of a file the program holds open: an entry is renamed only while
// its name is a name of that very file, so a file moved away and replaced
// under its name, by a link or anything else, is never renamed in its stead.
#pragma once

#include <Entry.h>
#include <Node.h>

// Whether the entry's name is, right now, a name of the open file.
bool NamesFile(const BEntry* entry, const BNode* file);
// Renames the entry (clobber false) only while it names the open file:
// B_ENTRY_NOT_FOUND otherwise.
status_t RenameHeldFile(BNode* file, BEntry* entry, const char* name);
