// Advisory locks on open files (flock): held until unlocked or until every
// descriptor of that opening is closed, also when the process dies.
#pragma once

#include <SupportDefs.h>

// Takes the exclusive lock at once or not at all: B_BUSY while another
// opening of the file holds it.
status_t try_exclusive_lock(int fd);
