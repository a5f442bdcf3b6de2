// HeldMimeset: a stand-in for mimeset, found first on PATH, that has the
// real mimeset type each file but, before the one it is to hold at, waits
// until the test lets it go on (it reads a FIFO): a job held in the middle,
// as a long job is while something else happens. The files before it are
// renamed and in the journal then; the one held bears the temporary name;
// the others are not reached yet.
#pragma once

#include "TestFiles.h"

#include <string>

namespace testing_files {

class HeldMimeset {
public:
	// Holds before typing the file of its run `heldAt`, counted from 0;
	// with `pause`, each run first sleeps that long (sleep(1)'s words,
	// "0.05"), as the files of a slow disk take.
	explicit HeldMimeset(size_t heldAt, const char* pause = nullptr);
	// Lets it go on, if it still waits.
	~HeldMimeset();

	HeldMimeset(const HeldMimeset&) = delete;
	HeldMimeset& operator=(const HeldMimeset&) = delete;

	// The PATH of the program that runs the job, as RunProgram() takes it.
	std::string PathVariable() const;
	// A file of its own directory, for what the test keeps beside it.
	std::string operator/(const std::string& leaf) const { return fStandIn / leaf; }

	// Whether it waits now; false when it never got there within the
	// watchdog's time.
	bool WaitUntilHeld();
	// Lets it go on.
	void Release();
	// Ends the held stand-in as a crash or `kill -9` would.
	void Kill();

private:
	ScratchDirectory fStandIn;
};

}  // namespace testing_files
