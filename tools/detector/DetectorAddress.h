// DetectorAddress: where the user's detection service listens.
//
// A socket and the lock file of the service that owns it, in the private
// directory "tailwright-detector" of the user's runtime directory, named as
// DetectorName.h names them: for the detector program's file and the
// environment that picks the databases. What those databases hold now, the
// freedesktop MIME directories and libmagic's magic files as the
// environment locates them, is DatabaseMarks(): the service answers only
// while they are the ones it loaded.
#pragma once

#include "DetectorName.h"

#include <SupportDefs.h>

#include <string>

struct DetectorAddress {
	// The program, installed beside mimeset.
	static constexpr const char* kProgramName = DETECTOR_PROGRAM;

	std::string socket;
	std::string lock;

	// The address of the service that `program` runs; B_NAME_NOT_FOUND when
	// the user has no runtime directory, B_ENTRY_NOT_FOUND when there is no
	// such program.
	static status_t Get(const std::string& program, DetectorAddress* address);
	// The identity and last change of each database file and directory
	// detection reads.
	static std::string DatabaseMarks();
	// The detector program, among the platform's helpers.
	static status_t ProgramBeside(std::string* program);
};
