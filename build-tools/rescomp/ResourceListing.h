// What `rescomp --list` prints: one line for each resource with its type
// code, id, name and size, then its content read as the platform reads it.
// Strings, version records, flags, messages and icons are shown as such
// (an icon drawn in characters, dark to light, blank where transparent);
// anything else, or anything of the wrong size for its type, in hex.
#pragma once

#include <cstdio>

class BResources;

void list_resources(const BResources& resources, FILE* out);
