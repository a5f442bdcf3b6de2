// The platform's own commands: mimeset, its type detection, installed among
// its helpers (InstallDirectory.h) and on nobody's PATH. A command is looked
// for in the helpers' directory first and then on PATH, unless PATH names
// that directory itself: then PATH's order rules, so that a caller may put
// a stand-in before it. PATH is read at each look-up; the helpers'
// directory is found once per process.
#pragma once

#include <SupportDefs.h>

#include <string>

// The command's path: B_OK; B_ENTRY_NOT_FOUND where neither the helpers nor
// PATH hold it, which the first miss of a process says on standard error.
status_t find_platform_command(const char* name, std::string* path);
