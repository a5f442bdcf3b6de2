// The status report: the program's one way of saying on standard output
// that a platform call failed.
#pragma once

#include <SupportDefs.h>

// Prints `label` as it is, then the platform name of `status` and a line
// break; a status without a name leaves the label alone.
void error_check(const char* label, status_t status);
