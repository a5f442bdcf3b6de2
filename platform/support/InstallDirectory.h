// Where this installation's files are, wherever it was put: the programs
// people run in bin/, the platform's libraries and helpers in
// lib/tailwright/ (cmake/TailwrightLayout.cmake; the build tree is laid out
// the same). Both are found from the file that holds the calling code: the
// platform library, or the program or helper the platform was linked into.
// That file lies in the helpers' directory or one level below the root
// (bin/, and in the build tree tests/ and bench/), as the programs' run
// path has it too.
#pragma once

#include <string>

enum class InstallDirectory { kPrograms, kHelpers };

// The directory, as found (not resolved: it may read bin/../lib/...); empty
// when the holder's own path cannot be told.
std::string install_directory(InstallDirectory directory);

// The path of `leaf` in that directory; `leaf` alone, for the loader's or a
// PATH search, when the directory cannot be told.
std::string installed_path(InstallDirectory directory, const char* leaf);
