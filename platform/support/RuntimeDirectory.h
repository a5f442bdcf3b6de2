// A directory of the user's own for what lives only while the user is
// logged in: sockets, locks, what the platform keeps for files.
#pragma once

#include <SupportDefs.h>

#include <string>

// $XDG_RUNTIME_DIR/`name`, or /tmp/`name`-<uid> without one: created 0700,
// and used only while it is a directory, not a link, owned by the user and
// closed to everybody else (B_NOT_ALLOWED otherwise).
status_t private_runtime_directory(const char* name, std::string* path);

// $XDG_RUNTIME_DIR/`name` alone, made and checked as above; B_NAME_NOT_FOUND
// when the user has no runtime directory.
status_t private_xdg_runtime_directory(const char* name, std::string* path);
