// Status codes. The named codes keep the platform's values; every failing
// Linux call is turned into one of them by status_from_errno(), and nowhere else.
#pragma once

#include <cstdint>

typedef int32_t status_t;

constexpr status_t B_GENERAL_ERROR_BASE = INT32_MIN;
constexpr status_t B_OS_ERROR_BASE = B_GENERAL_ERROR_BASE + 0x1000;
constexpr status_t B_APP_ERROR_BASE = B_GENERAL_ERROR_BASE + 0x2000;
constexpr status_t B_STORAGE_ERROR_BASE = B_GENERAL_ERROR_BASE + 0x6000;
// Linux errors the platform has no name for keep their errno in this range,
// so that each stays distinct from the named codes.
constexpr status_t B_POSIX_ERROR_BASE = B_GENERAL_ERROR_BASE + 0x7000;

constexpr status_t B_OK = 0;
constexpr status_t B_NO_ERROR = 0;
constexpr status_t B_ERROR = -1;

constexpr status_t B_NO_MEMORY = B_GENERAL_ERROR_BASE + 0x0;
constexpr status_t B_IO_ERROR = B_GENERAL_ERROR_BASE + 0x1;
constexpr status_t B_PERMISSION_DENIED = B_GENERAL_ERROR_BASE + 0x2;
constexpr status_t B_BAD_INDEX = B_GENERAL_ERROR_BASE + 0x3;
constexpr status_t B_BAD_TYPE = B_GENERAL_ERROR_BASE + 0x4;
constexpr status_t B_BAD_VALUE = B_GENERAL_ERROR_BASE + 0x5;
constexpr status_t B_MISMATCHED_VALUES = B_GENERAL_ERROR_BASE + 0x6;
constexpr status_t B_NAME_NOT_FOUND = B_GENERAL_ERROR_BASE + 0x7;
constexpr status_t B_NAME_IN_USE = B_GENERAL_ERROR_BASE + 0x8;
constexpr status_t B_TIMED_OUT = B_GENERAL_ERROR_BASE + 0x9;
constexpr status_t B_INTERRUPTED = B_GENERAL_ERROR_BASE + 0xA;
constexpr status_t B_WOULD_BLOCK = B_GENERAL_ERROR_BASE + 0xB;
constexpr status_t B_NOT_SUPPORTED = B_GENERAL_ERROR_BASE + 0xC;
constexpr status_t B_NO_INIT = B_GENERAL_ERROR_BASE + 0xD;
constexpr status_t B_BUSY = B_GENERAL_ERROR_BASE + 0xE;
constexpr status_t B_NOT_ALLOWED = B_GENERAL_ERROR_BASE + 0xF;

constexpr status_t B_BAD_THREAD_ID = B_OS_ERROR_BASE + 0x300;
constexpr status_t B_BAD_THREAD_STATE = B_OS_ERROR_BASE + 0x301;
constexpr status_t B_BAD_PORT_ID = B_OS_ERROR_BASE + 0x700;

constexpr status_t B_BAD_REPLY = B_APP_ERROR_BASE + 0x0;
constexpr status_t B_BAD_HANDLER = B_APP_ERROR_BASE + 0x3;
constexpr status_t B_MISMATCHED_VALUES_APP = B_APP_ERROR_BASE + 0x4;

constexpr status_t B_FILE_ERROR = B_STORAGE_ERROR_BASE + 0x0;
constexpr status_t B_FILE_EXISTS = B_STORAGE_ERROR_BASE + 0x2;
constexpr status_t B_ENTRY_NOT_FOUND = B_STORAGE_ERROR_BASE + 0x3;
constexpr status_t B_NAME_TOO_LONG = B_STORAGE_ERROR_BASE + 0x4;
constexpr status_t B_NOT_A_DIRECTORY = B_STORAGE_ERROR_BASE + 0x5;
constexpr status_t B_DIRECTORY_NOT_EMPTY = B_STORAGE_ERROR_BASE + 0x6;
constexpr status_t B_DEVICE_FULL = B_STORAGE_ERROR_BASE + 0x7;
constexpr status_t B_READ_ONLY_DEVICE = B_STORAGE_ERROR_BASE + 0x8;
constexpr status_t B_IS_A_DIRECTORY = B_STORAGE_ERROR_BASE + 0x9;
constexpr status_t B_LINK_LIMIT = B_STORAGE_ERROR_BASE + 0xC;

// The status for a failed Linux call, from its errno. The one mapping.
status_t status_from_errno(int error);
