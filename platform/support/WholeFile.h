// The whole content of a small file, such as a database's index, read in
// one go through the platform's system calls.
#pragma once

#include <SupportDefs.h>

#include <string>

// Appends the file's bytes to `content`; on a failure what was read so far
// stays there and the status says why.
status_t read_whole_file(const std::string& path, std::string* content);
