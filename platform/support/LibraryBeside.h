// Libraries of the platform that are loaded on demand lie beside the
// platform library, in the build tree and after installing alike.
#pragma once

#include <string>

// The path of `leaf` in the platform library's directory; `leaf` alone
// (for the loader's search) when that directory cannot be told.
std::string library_beside_platform(const char* leaf);

// The path of the program `name` among the user's commands (bin/), found
// from the platform library's directory as the build's layout places it;
// `name` alone (for a PATH search) when that directory cannot be told.
std::string program_beside_platform(const char* name);
