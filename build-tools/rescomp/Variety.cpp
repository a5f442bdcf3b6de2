/*
 * Translates between version_info variety numbers and their words, using one table for both
 * directions.
 */
#include "Variety.h"

#include <AppFileInfo.h>

// Indexed by the variety number, so order matters; the assertion below checks only the count.
static const char* const kNames[] = {
	"development", "alpha", "beta", "gamma", "golden_master", "final",
};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == B_APPV_FINAL + 1);

const char* variety_name(uint32 variety)
{
	return variety <= B_APPV_FINAL ? kNames[variety] : nullptr;
}

bool variety_from_name(const std::string& name, uint32* variety)
{
	for (uint32 i = 0; i <= B_APPV_FINAL; i++) {
		if (name == kNames[i]) {
			*variety = i;
			return true;
		}
	}
	return false;
}
