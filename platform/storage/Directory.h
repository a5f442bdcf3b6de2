// Directories: what the kits need of them besides entries in them.
#pragma once

#include <SupportDefs.h>

// Makes the directory and each one missing on its way there, with `mode`;
// what exists is kept as it is. B_OK when `path` is a directory afterwards,
// B_NOT_A_DIRECTORY when something else bears its name.
status_t create_directory(const char* path, mode_t mode);

// Of the files in the directory `path` whose names end in `suffix`, keeps
// the last `kept` in name order and removes the others.
status_t keep_last_files(const char* path, const char* suffix, size_t kept);
