// A correction cut short: the add-on host of a copy of the programs, whose
// detector (a stand-in found on PATH) blocks, killed with everything it
// started while the file bears the temporary name, as a crash or
// `kill -9` would end it.
#pragma once

#include "TestFiles.h"

#include <string>
#include <vector>

namespace testing_files {

class InterruptedCorrection {
public:
	InterruptedCorrection();

	// Starts the correction of `path` in a process group of its own, with
	// `environment` changed as RunProgram() changes it, and kills the group
	// once the detector runs; false when the detector never ran.
	bool Run(const std::string& path, const std::vector<std::string>& environment = {});

private:
	ScratchDirectory fPrefix;
};

}  // namespace testing_files
