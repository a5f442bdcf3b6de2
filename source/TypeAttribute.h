// A file's type: the attribute "BEOS:TYPE", a NUL-terminated MIME type.
#pragma once

#include <Node.h>
#include <String.h>

// The node's type as text: the bytes up to the first NUL, or all of them.
// Empty, after a report, when it cannot be had.
void ReadType(BNode* node, BString* type);
// Writes the type back with type code 0 and its terminating NUL, as a type
// that was kept before; the result is not looked at.
void WriteType(BNode* node, const BString* type);
// B_OK, or B_ENTRY_NOT_FOUND when the node had no type.
status_t RemoveType(BNode* node);
