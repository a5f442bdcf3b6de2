// Renaming within one directory without ever replacing what is there, on
// every writable Linux file system.
//
// renameat2(RENAME_NOREPLACE) refuses atomically. Where the file system
// does not know the flag, a hard link to the new name refuses just as
// atomically, and the old name is then unlinked. Where it has no hard links
// either (vfat, exFAT, many FUSE file systems), the new name is looked up
// and the entry renamed while the directory is locked (flock), so that no
// rename of this platform comes between; a program that does not take the
// lock, or one on another machine sharing the volume, can still create the
// new name between the look and the rename, and is then replaced.
//
// On a case-insensitive volume the new name of a rename that changes only
// the case of letters (ASCII) is taken by the file itself: such a rename
// goes by a passing name, ".rename-PID-N", and is refused only when the new
// name then still belongs to another file.
#pragma once

#include <SupportDefs.h>

status_t rename_without_replacing(int directoryFd, const char* from, const char* to);
