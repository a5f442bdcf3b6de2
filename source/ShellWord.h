// Shell quoting: a path as one word of a command line for /bin/sh.
#pragma once

#include <String.h>

// Rewrites the path in place into one double-quoted word whose value, to
// the shell, is exactly the path.
void makeShellSafe(BString* path);
