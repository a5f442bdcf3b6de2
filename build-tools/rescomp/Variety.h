// The words of the resource text for the release stages of
// version_info::variety: development, alpha, beta, gamma, golden_master, final.
#pragma once

#include <SupportDefs.h>

#include <string>

// Null for a number that names no stage.
const char* variety_name(uint32 variety);
bool variety_from_name(const std::string& name, uint32* variety);
