// Renaming within one directory without ever replacing what is there, on
// every writable Linux file system.
//
// renameat2(RENAME_NOREPLACE) refuses atomically. Where the file system
// does not know the flag (FUSE file systems such as vfat, exFAT and NTFS
// from ntfs-3g, network file systems), the new name is looked up and the
// entry renamed while the directory is locked (flock), so that no rename
// of this platform comes between; a program that does not take the lock
// can still create the new name between the look and the rename, and is
// then replaced. A hard link to the new name would refuse atomically, but
// these file systems keep the unlinked old name of an open file (and the
// program renames files it holds open) as a hidden file (.fuse_hidden*,
// .nfs*) until it is closed, which a crash or a power cut leaves behind:
// on ntfs-3g, half of ten corrections cut short by a power cut left such a
// name, or a file that ntfs-3g would then no longer rename back (EIO);
// with the lock, none did.
//
// On a case-insensitive volume the new name of a rename that changes only
// the case of letters (ASCII) is taken by the file itself: such a rename
// goes by a passing name, ".rename-PID-N", and is refused only when the new
// name then still belongs to another file.
#pragma once

#include <SupportDefs.h>

status_t rename_without_replacing(int directoryFd, const char* from, const char* to);
