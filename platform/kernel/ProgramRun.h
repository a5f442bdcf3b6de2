// Running a program to its end, started with an argument vector: no shell
// reads anything on the way, so each argument reaches the program as
// exactly the bytes it was given.
//
// While the caller waits, the process ignores SIGINT and SIGQUIT (as the C
// library's system() does while its shell runs): a Ctrl-C at the terminal
// ends the program, and the caller finishes what it was doing. The program
// gets them at their defaults, and the caller's signal mask. SIGCHLD is
// blocked in the waiting thread, so that the end is its to collect.
#pragma once

#include <SupportDefs.h>

// Starts the program at `path` (never looked up on PATH) with `argv` and
// `envp`, both ended by a null pointer, and waits for its end: B_OK and its
// wait status, or why it could not be started.
status_t run_program(const char* path, const char* const argv[], char* const envp[],
	int* waitStatus);
