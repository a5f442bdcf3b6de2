// Directories: what the kits need of them besides entries in them.
#pragma once

#include <SupportDefs.h>

#include <dirent.h>
#include <functional>

// Makes the directory and each one missing on its way there, with `mode`;
// what exists is kept as it is. B_OK when `path` is a directory afterwards,
// B_NOT_A_DIRECTORY when something else bears its name.
status_t create_directory(const char* path, mode_t mode);

// Of the files in the directory `path` whose names end in `suffix`, keeps
// the last `kept` in name order and removes the others.
status_t keep_last_files(const char* path, const char* suffix, size_t kept);

// Calls `visit` with each entry of the directory `directoryFd` ("." and ".."
// among them), read through a duplicate, so that `directoryFd` stays open
// for what follows; the status of a listing that failed part way.
status_t for_each_entry(int directoryFd, const std::function<void(const dirent&)>& visit);
