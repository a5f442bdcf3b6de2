// Finding a section in the bytes of an ELF file. Only 64-bit little-endian
// files are understood; every header, offset and length is checked against
// the bytes given, so damaged or hostile bytes give an error, never a read
// outside them.
#pragma once

#include <SupportDefs.h>

// The bytes of the first section called `name`: B_BAD_VALUE for bytes that are
// no sound ELF file, B_NOT_SUPPORTED for a kind of ELF file not understood,
// B_NAME_NOT_FOUND when there is no such section or it has no bytes in the file.
status_t find_elf_section(const void* image, size_t size, const char* name,
	const char** data, size_t* length);
