/*
 * Starts a program for a signature: the table gives the program, the message gives its arguments,
 * and the child runs with this process's environment. Everything that can be refused is checked
 * before the spawn, so an early return leaves no process behind. The wait for the child's end
 * happens on a low-priority thread.
 */
#include <Roster.h>

#include <AppDefs.h>
#include <CommandLine.h>
#include <Message.h>
#include <SystemCalls.h>

#include <strings.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct KnownApplication {
	const char* signature;
	const char* program;
};

const KnownApplication kApplications[] = {
	{"application/x-vnd.Be-NPOS", "xdg-open"},  // the web browser
};

}  // namespace

static BRoster sRoster;
BRoster* be_roster = &sRoster;

static const char* program_for(const char* signature)
{
	for (const KnownApplication& application : kApplications) {
		// Signatures are MIME types, which ignore case.
		if (strcasecmp(application.signature, signature) == 0)
			return application.program;
	}
	return nullptr;
}

// The command line of a launch: the program, then "argv" from index 1.
static status_t command_line(const char* program, const BMessage* message,
	std::vector<std::string>* arguments)
{
	if (message != nullptr && message->what != B_ARGV_RECEIVED)
		return B_BAD_VALUE;
	if (message != nullptr)
		arguments_from_message(*message, arguments);
	// Slot 0 is the program's name whatever the message put there: {"x", "page"} becomes
	// {"xdg-open", "page"}, and an empty list becomes {"xdg-open"}.
	if (arguments->empty())
		arguments->push_back(program);
	else
		arguments->front() = program;
	return B_OK;
}

static status_t reap_child(void* pid)
{
	pid_t child = static_cast<pid_t>(reinterpret_cast<intptr_t>(pid));
	sys::retried([=] { return sys::waitpid(child, nullptr, 0); });
	return B_OK;
}

status_t BRoster::Launch(const char* signature, BMessage* message, team_id* team) const
{
	const char* program = signature != nullptr ? program_for(signature) : nullptr;
	if (program == nullptr)
		return B_ENTRY_NOT_FOUND;
	std::vector<std::string> arguments;
	status_t status = command_line(program, message, &arguments);
	if (status != B_OK)
		return status;
	// These pointers lead into the strings of `arguments`, which must stay unchanged until the
	// spawn returns.
	std::vector<char*> argv;
	for (std::string& argument : arguments)
		argv.push_back(argument.data());
	argv.push_back(nullptr);

	pid_t child;
	int error = sys::posix_spawnp(&child, program, nullptr, nullptr, argv.data(), environ);
	if (error != 0)
		return status_from_errno(error);
	// The process id travels in the pointer value itself, so the thread needs no memory that
	// outlives this call.
	thread_id reaper = spawn_thread(reap_child, "launch reaper", B_LOW_PRIORITY,
		reinterpret_cast<void*>(static_cast<intptr_t>(child)));
	if (reaper >= 0)
		resume_thread(reaper);
	if (team != nullptr)
		*team = child;
	return B_OK;
}
