// The version records of an application file. The resource "BEOS:APP_VERSION"
// (B_VERSION_INFO_TYPE) holds two of them in native byte order: the
// application's (B_APP_VERSION_KIND) and then the system's it was made for
// (B_SYSTEM_VERSION_KIND).
#pragma once

#include <SupportDefs.h>

enum version_kind {
	B_APP_VERSION_KIND = 0,
	B_SYSTEM_VERSION_KIND = 1,
};

// The stage of a release, in version_info::variety.
enum {
	B_APPV_DEVELOPMENT = 0,
	B_APPV_ALPHA = 1,
	B_APPV_BETA = 2,
	B_APPV_GAMMA = 3,
	B_APPV_GOLDEN_MASTER = 4,
	B_APPV_FINAL = 5,
};

// The texts are NUL-terminated within their arrays.
struct version_info {
	uint32 major;
	uint32 middle;
	uint32 minor;
	uint32 variety;
	uint32 internal;
	char short_info[64];
	char long_info[256];
};

static_assert(sizeof(version_info) == 340, "the record is stored as it is laid out");
