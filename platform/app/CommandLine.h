// The process's command line, and the launch it stands for.
//
// The platform's own launch form, "PROGRAM --open-with [FILE...]", is how
// files are opened with an application: its desktop entry runs
// "PROGRAM --open-with %F". It stands for B_REFS_RECEIVED with the files'
// refs and never reaches the program as a command line. No argument, or an
// open-with that names no usable file, stands for a plain start,
// B_SILENT_RELAUNCH. Any other arguments are a command line:
// B_ARGV_RECEIVED with "argc" (int32) and the "argv" strings, the program
// first.
#pragma once

#include <SupportDefs.h>

#include <string>
#include <vector>

class BMessage;

extern const char* const kOpenWithOption;

// The arguments the process was started with, the program first. Read from
// /proc/self/cmdline, so that main() need not pass them on.
status_t read_command_line(std::vector<std::string>* arguments);
void make_launch_message(const std::vector<std::string>& arguments, BMessage* launch);
// The command line that a B_ARGV_RECEIVED message carries: its "argv"
// strings, no more than "argc" when that is given.
void arguments_from_message(const BMessage& message, std::vector<std::string>* arguments);
