// A job held in the middle (HeldMimeset.h) from the file manager: addon-host
// corrects the files given with the stand-in for mimeset.
#pragma once

#include "HeldMimeset.h"
#include "gui/Program.h"

#include <memory>
#include <string>
#include <vector>

namespace testing_files {

class HeldJob {
public:
	// Starts the job of `files`, with `environment` changed as RunProgram()
	// changes it, to hold before typing files[heldAt]; `pause` as for
	// HeldMimeset.
	HeldJob(const std::vector<std::string>& files, size_t heldAt,
		const std::vector<std::string>& environment, const char* pause = nullptr);
	// Lets it go on, if it still waits, and waits for its end.
	~HeldJob();

	bool WaitUntilHeld() { return fHeld.WaitUntilHeld(); }
	// Lets it go on; its exit status once it has ended, -1 if it did not.
	int Finish();
	// Ends the job as a crash or `kill -9` would, the stand-in included.
	void Kill();

private:
	HeldMimeset fHeld;
	std::unique_ptr<window_testing::Program> fJob;
};

}  // namespace testing_files
