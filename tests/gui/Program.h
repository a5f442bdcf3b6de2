// Program: a program that runs while a test acts on it, with its standard
// output in a file; killed at the end if it is still running, and when the
// test process dies.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace window_testing {

class Program {
public:
	Program(std::vector<std::string> argv, const std::vector<std::string>& environment,
		const std::string& output);
	~Program();

	bool Running();
	// The exit status once the program has ended by itself, under the
	// watchdog; -1 when it did not, or was killed.
	int ExitStatus();
	// What it printed on standard output; complete once it has ended.
	std::string Out() const;

private:
	pid_t fPid = -1;
	int fStatus = 0;
	bool fEnded = false;
	std::string fOutput;
};

}  // namespace window_testing
