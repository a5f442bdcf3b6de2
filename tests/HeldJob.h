// A job held in the middle, as a long job is while something else happens:
// addon-host corrects the files given, with a stand-in for mimeset found
// first on PATH that has the real mimeset type each file but, before the
// one it is to hold at, waits until the test lets it go on (it reads a
// FIFO). The files before it are renamed and in the journal then; the one
// held bears the temporary name; the others are not reached yet.
#pragma once

#include "TestFiles.h"
#include "gui/Program.h"

#include <memory>
#include <string>
#include <vector>

namespace testing_files {

class HeldJob {
public:
	// Starts the job of `files`, with `environment` changed as RunProgram()
	// changes it, to hold before typing files[heldAt].
	HeldJob(const std::vector<std::string>& files, size_t heldAt,
		const std::vector<std::string>& environment);
	// Lets it go on, if it still waits, and waits for its end.
	~HeldJob();

	// Whether it waits now; false when it never got there within the
	// watchdog's time.
	bool WaitUntilHeld();
	// Lets it go on; its exit status once it has ended, -1 if it did not.
	int Finish();
	// Ends the job as a crash or `kill -9` would, the stand-in included.
	void Kill();

private:
	ScratchDirectory fStandIn;
	std::unique_ptr<window_testing::Program> fJob;
};

}  // namespace testing_files
