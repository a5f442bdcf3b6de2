/*
 * Turns the process's raw argument bytes into a list, a list into the launch message it stands
 * for, and such a message back into a list. Each step empties its output first.
 */
#include <CommandLine.h>

#include <AppDefs.h>
#include <Entry.h>
#include <Message.h>
#include <WholeFile.h>

#include <cstdint>

const char* const kOpenWithOption = "--open-with";

status_t read_command_line(std::vector<std::string>* arguments)
{
	arguments->clear();
	std::string bytes;
	status_t status = read_whole_file("/proc/self/cmdline", &bytes);
	if (status != B_OK)
		return status;
	// Each argument ends in a NUL.
	size_t start = 0;
	while (start < bytes.size()) {
		// An empty argument is kept: "a\0\0b\0" gives "a", "" and "b".
		size_t end = bytes.find('\0', start);
		if (end == std::string::npos)
			end = bytes.size();
		arguments->push_back(bytes.substr(start, end - start));
		start = end + 1;
	}
	return B_OK;
}

void make_launch_message(const std::vector<std::string>& arguments, BMessage* launch)
{
	// This leaves `what` alone, so each path below sets it.
	launch->MakeEmpty();
	if (arguments.size() >= 2 && arguments[1] == kOpenWithOption) {
		launch->what = B_REFS_RECEIVED;
		for (size_t i = 2; i < arguments.size(); i++) {
			entry_ref ref;
			if (get_ref_for_path(arguments[i].c_str(), &ref) == B_OK)
				launch->AddRef("refs", &ref);
		}
		// With no ref added, control falls through to the end, where the plain start replaces the
		// `what` set above.
		if (!launch->IsEmpty())
			return;
	} else if (arguments.size() >= 2) {
		launch->what = B_ARGV_RECEIVED;
		launch->AddInt32("argc", static_cast<int32>(arguments.size()));
		for (const std::string& argument : arguments)
			launch->AddString("argv", argument.c_str());
		return;
	}
	launch->what = B_SILENT_RELAUNCH;
}

void arguments_from_message(const BMessage& message, std::vector<std::string>* arguments)
{
	arguments->clear();
	int32 argc;
	// Without a usable count, the first index that has no string ends the loop.
	if (message.FindInt32("argc", &argc) != B_OK || argc < 0)
		argc = INT32_MAX;
	const char* argument;
	for (int32 index = 0; index < argc && message.FindString("argv", index, &argument) == B_OK;
			index++) {
		arguments->push_back(argument);
	}
}
