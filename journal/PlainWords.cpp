/*
 * Maps a status to a short phrase: first the cases worded here, then the C library's description
 * of a POSIX error, and last the bare number in hexadecimal.
 */
#include "PlainWords.h"

#include <cstdio>
#include <cstring>

BString PlainWords(status_t status)
{
	switch (status) {
		case B_OK: return "no error";
		case B_PERMISSION_DENIED: return "permission denied";
		case B_NOT_ALLOWED: return "not allowed (a read-only disk, or a protected file)";
		case B_ENTRY_NOT_FOUND: return "it is not there";
		case B_FILE_EXISTS: return "the name is taken";
		case B_DEVICE_FULL: return "the disk is full";
		case B_NO_MEMORY: return "out of memory";
		case B_IO_ERROR: return "the disk could not be read or written";
		case B_BUSY: return "it is busy";
		case B_NAME_TOO_LONG: return "the name is too long";
		case B_LINK_LIMIT: return "it is a symbolic link";
		case B_IS_A_DIRECTORY: return "it is a folder";
		case B_NOT_A_DIRECTORY: return "a part of its path is not a folder";
		case B_BAD_TYPE: return "it is not a regular file";
		case B_BAD_VALUE: return "the name is not valid";
		case B_NOT_SUPPORTED: return "the disk does not support it";
		case B_TIMED_OUT: return "it took too long";
		default: break;
	}
	// A POSIX status is B_POSIX_ERROR_BASE plus an error number, so the difference is what
	// strerrordesc_np takes; it gives null for a number it doesn't know, which then falls through
	// to the code below.
	if (status >= B_POSIX_ERROR_BASE && status < B_POSIX_ERROR_BASE + 0x1000) {
		const char* description = strerrordesc_np(status - B_POSIX_ERROR_BASE);
		if (description != nullptr)
			return BString(description).ToLower();
	}
	char code[40];
	// Unsigned, so a negative status shows its bits: -1 becomes 0xffffffff.
	snprintf(code, sizeof(code), "error 0x%08x", static_cast<unsigned>(status));
	return code;
}
