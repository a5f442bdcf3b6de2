// The extension rule: a name has an extension when its last dot stands
// among its last six bytes and what follows holds no space; the extension is
// that dot and what follows it, the stem what stands before.
#pragma once

#include <String.h>

bool HasExtension(BString* name);
// Cuts the extension off in place; a name without one stays as it is.
void RemoveExtension(BString* name);
