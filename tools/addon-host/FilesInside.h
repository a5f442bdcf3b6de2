// The files inside a folder, for the file managers' folder action: every
// regular file below it, level after level, each folder's in name order.
// Symbolic links are not followed, to files or to folders, and hidden
// entries (a name that starts with a dot) are left out with everything
// below them.
#pragma once

#include <Message.h>
#include <SupportDefs.h>

#include <functional>

// Says that a folder below could not be looked into (it is left out), and why.
using UnreadFolder = std::function<void(const char* path, status_t why)>;

// Adds a ref under "refs" for each file inside `folder`, itself no link.
// B_OK when the folder itself could be read; B_LINK_LIMIT for a link,
// B_NOT_A_DIRECTORY for anything else that is no folder.
status_t add_files_inside(const char* folder, BMessage* refs, const UnreadFolder& unread);
