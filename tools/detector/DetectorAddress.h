// DetectorAddress: where the user's detection service listens.
//
// A socket and the lock file of the service that owns it, in the private
// directory "tailwright-detector" of the user's runtime directory. Their name
// stands for the detector program's file and for the databases detection
// reads besides the content (the freedesktop MIME directories and libmagic's
// magic files, as the environment locates them): a service answers only
// clients that would detect as it does, and a program or database updated
// while a service runs gets a service of its own.
#pragma once

#include <SupportDefs.h>

#include <string>

struct DetectorAddress {
	// The program, installed beside mimeset.
	static constexpr const char* kProgramName = "tailwright-detector";

	std::string socket;
	std::string lock;

	// The address of the service that `program` runs; B_NAME_NOT_FOUND when
	// the user has no runtime directory, B_ENTRY_NOT_FOUND when there is no
	// such program.
	static status_t Get(const std::string& program, DetectorAddress* address);
	// The detector program beside the running one.
	static status_t ProgramBeside(std::string* program);
};
