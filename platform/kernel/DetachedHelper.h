// A helper program that outlives the job that starts it: it gets its input
// on standard input, nothing else of ours (its output goes to /dev/null, no
// other descriptor is inherited, every signal is at its default), and a
// session of its own, so that it goes on when the starting process ends.
//
// The helper's part: read standard input to its end, then fork, and let the
// first process exit with status 0 (and non-zero when the input is not
// what it takes). The starter waits for that first process only, so no
// zombie is left behind and no thread of ours waits for the helper.
#pragma once

#include <SupportDefs.h>

#include <string>
#include <vector>

// Starts `argv` (argv[0] looked up on PATH, where the platform puts its own
// bin/ first), writes `input` to it and waits, a few seconds at most, until
// it has detached: B_OK; B_ERROR when it refused the input; B_TIMED_OUT.
status_t start_detached_helper(const std::vector<std::string>& argv, const void* input,
	size_t size);
