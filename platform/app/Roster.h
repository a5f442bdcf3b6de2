// BRoster: starts applications by their signature. be_roster is the one roster.
//
// On Linux a signature names a program through a fixed table; the web
// browser's signature opens its address with xdg-open, which honours
// $BROWSER. The launch message's "argv" strings from index 1 (up to "argc",
// when given) become the program's arguments, handed to it directly, never
// through a shell. Launch() does not wait for the program; a thread of the
// platform reaps it when it ends, so no zombie is left behind.
#pragma once

#include <OS.h>

class BMessage;

// Launch flags of an application; only the launch mode is kept on Linux.
constexpr uint32 B_SINGLE_LAUNCH = 0x0;
constexpr uint32 B_MULTIPLE_LAUNCH = 0x1;
constexpr uint32 B_EXCLUSIVE_LAUNCH = 0x2;
constexpr uint32 B_LAUNCH_MASK = 0x3;

class BRoster {
public:
	// B_ENTRY_NOT_FOUND for a signature the table lacks; B_BAD_VALUE for a
	// message that is not a B_ARGV_RECEIVED; the status of the failed start
	// when the program cannot be run. `team`, when given, gets its process id.
	status_t Launch(const char* signature, BMessage* message = nullptr,
		team_id* team = nullptr) const;
};

extern BRoster* be_roster;
