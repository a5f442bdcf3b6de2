// Advisory locks on open files: held until unlocked or until every
// descriptor of that opening is closed, also when the process dies.
//
// Whole files (flock), and single bytes (open file description locks,
// F_OFD_*), which stand for numbered things a process holds while it works
// on them: a lock on byte N is told apart from one on byte M, and neither
// meets the whole file's lock.
#pragma once

#include <SupportDefs.h>

#include <sys/types.h>

// Takes the exclusive lock at once or not at all: B_BUSY while another
// opening of the file holds it.
status_t try_exclusive_lock(int fd);

// The same for the byte at `offset` (past the end of the file too); the
// descriptor must be open for writing.
status_t try_byte_lock(int fd, off_t offset);
status_t unlock_byte(int fd, off_t offset);
// Whether another opening holds the byte's lock: *held says.
status_t byte_lock_held(int fd, off_t offset, bool* held);
