// system(): the C library's, run as it runs it (/bin/sh -c, SIGINT and
// SIGQUIT ignored and SIGCHLD blocked while it waits), except that the shell
// gets the platform's tool directory first on its PATH. So a command line
// that names just "mimeset" runs ours wherever the program was installed,
// and the process's own environment stays as it is. The tool directory is
// the platform's own helper directory, found from the platform library's
// (TW_HELPERS_FROM_LIBRARY, set by the build's layout: lib/tailwright/ holds
// both, in the build tree and after installing alike); a PATH that names it
// already keeps its order, so a caller may put another directory before it. A missing mimeset would make
// every detection fail: the first command line of a process says so, once.
// A line that only makes the shell become a program ("exec mimeset PATH",
// see ExecCommand.h) starts the program without the shell, as the shell
// would have: same program, arguments, environment and signals, and the
// same wait status. That spares a shell's start for every file.

#include "ExecCommand.h"

#include <SystemCalls.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

extern char** environ;

namespace {

const char* const kShell = "/bin/sh";
const char* const kDetector = "mimeset";
const char* const kToolsFromLibrary = TW_HELPERS_FROM_LIBRARY;

struct ToolDirectory {
	std::string looked;  // as found beside the library, for the message
	std::string path;  // canonical; empty when it holds no mimeset
};

ToolDirectory find_tool_directory()
{
	ToolDirectory tools;
	Dl_info info;
	if (dladdr(reinterpret_cast<void*>(&find_tool_directory), &info) == 0
		|| info.dli_fname == nullptr) {
		return tools;
	}
	std::string library(info.dli_fname);
	tools.looked = library.substr(0, library.rfind('/'));
	if (strcmp(kToolsFromLibrary, ".") != 0)
		tools.looked += std::string("/") + kToolsFromLibrary;
	char canonical[PATH_MAX];
	if (sys::realpath(tools.looked.c_str(), canonical) != nullptr
		&& sys::access((std::string(canonical) + "/" + kDetector).c_str(), X_OK) == 0) {
		tools.path = canonical;
	}
	return tools;
}

const ToolDirectory& tool_directory()
{
	static const ToolDirectory tools = find_tool_directory();
	return tools;
}

bool names_directory(const char* path, const std::string& directory)
{
	std::string list = std::string(":") + path + ":";
	return list.find(":" + directory + ":") != std::string::npos;
}

// Where the shell would find `program` on `path`; empty when nowhere.
std::string find_program(const std::string& program, const char* path)
{
	if (program.find('/') != std::string::npos)
		return program;
	std::string directories(path);
	size_t start = 0;
	while (start <= directories.size()) {
		size_t end = directories.find(':', start);
		if (end == std::string::npos)
			end = directories.size();
		std::string candidate = directories.substr(start, end - start);
		candidate += candidate.empty() ? program : "/" + program;
		struct stat status;
		if (sys::access(candidate.c_str(), X_OK) == 0
			&& sys::fstatat(AT_FDCWD, candidate.c_str(), &status, 0) == 0
			&& S_ISREG(status.st_mode)) {
			return candidate;
		}
		start = end + 1;
	}
	return std::string();
}

// The PATH the shell gets, or empty to leave the process's as it is.
std::string shell_path()
{
	const ToolDirectory& tools = tool_directory();
	const char* path = getenv("PATH");
	if (tools.path.empty()) {
		static std::once_flag sSaid;
		std::call_once(sSaid, [&] {
			if (find_program(kDetector, path != nullptr ? path : "").empty()) {
				fprintf(stderr, "Tailwright: the mimeset command is missing (looked in %s"
					" and on PATH); file types cannot be detected.\n", tools.looked.c_str());
			}
		});
		return std::string();
	}
	if (path == nullptr || path[0] == '\0')
		return tools.path;
	if (names_directory(path, tools.path))
		return std::string();
	return tools.path + ":" + path;
}

// The process's environment with the variables of `entries` ("NAME=value")
// replaced; `entries` keeps the text.
std::vector<char*> environment_with(std::vector<std::string>& entries)
{
	auto replaced = [&](const char* variable) {
		for (const std::string& entry : entries) {
			if (strncmp(variable, entry.c_str(), entry.find('=') + 1) == 0)
				return true;
		}
		return false;
	};
	std::vector<char*> variables;
	for (char** variable = environ; *variable != nullptr; variable++) {
		if (!replaced(*variable))
			variables.push_back(*variable);
	}
	for (std::string& entry : entries)
		variables.push_back(entry.data());
	variables.push_back(nullptr);
	return variables;
}

// PWD as a shell sets it on starting: kept while it names the working
// directory, the working directory's path otherwise. False when there is
// none to tell.
bool shell_working_directory(std::vector<std::string>* entries)
{
	const char* pwd = getenv("PWD");
	struct stat named;
	struct stat here;
	if (pwd != nullptr && pwd[0] == '/' && sys::fstatat(AT_FDCWD, pwd, &named, 0) == 0
		&& sys::fstatat(AT_FDCWD, ".", &here, 0) == 0 && named.st_dev == here.st_dev
		&& named.st_ino == here.st_ino) {
		return true;
	}
	char directory[PATH_MAX];
	if (sys::getcwd(directory, sizeof(directory)) == nullptr)
		return false;
	entries->push_back(std::string("PWD=") + directory);
	return true;
}

// While any thread waits for a shell, SIGINT and SIGQUIT are ignored: a
// Ctrl-C at the terminal ends the command, not the program.
std::mutex sSignalsLock;
int sWaiting = 0;
struct sigaction sSavedInterrupt;
struct sigaction sSavedQuit;

// The signals the shell gets back at their defaults.
void ignore_terminal_signals(sigset_t* defaults)
{
	struct sigaction ignore = {};
	ignore.sa_handler = SIG_IGN;
	sigemptyset(&ignore.sa_mask);
	std::lock_guard<std::mutex> lock(sSignalsLock);
	if (sWaiting++ == 0) {
		sigaction(SIGINT, &ignore, &sSavedInterrupt);
		sigaction(SIGQUIT, &ignore, &sSavedQuit);
	}
	sigemptyset(defaults);
	if (sSavedInterrupt.sa_handler != SIG_IGN)
		sigaddset(defaults, SIGINT);
	if (sSavedQuit.sa_handler != SIG_IGN)
		sigaddset(defaults, SIGQUIT);
}

void restore_terminal_signals()
{
	std::lock_guard<std::mutex> lock(sSignalsLock);
	if (--sWaiting == 0) {
		sigaction(SIGINT, &sSavedInterrupt, nullptr);
		sigaction(SIGQUIT, &sSavedQuit, nullptr);
	}
}

// The child's wait status; false, with errno set, when it could not be
// started.
bool run_child(const char* program, const char* const argv[], char* const envp[],
	int* status)
{
	sigset_t defaults;
	ignore_terminal_signals(&defaults);
	sigset_t child;
	sigset_t savedMask;
	sigemptyset(&child);
	sigaddset(&child, SIGCHLD);
	pthread_sigmask(SIG_BLOCK, &child, &savedMask);

	posix_spawnattr_t attributes;
	posix_spawnattr_init(&attributes);
	posix_spawnattr_setsigdefault(&attributes, &defaults);
	posix_spawnattr_setsigmask(&attributes, &savedMask);
	posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
	pid_t started;
	int error = sys::posix_spawn(&started, program, nullptr, &attributes,
		const_cast<char* const*>(argv), envp);
	posix_spawnattr_destroy(&attributes);
	if (error == 0) {
		pid_t ended = sys::retried([&] { return sys::waitpid(started, status, 0); });
		if (ended != started)
			*status = -1;
	}

	restore_terminal_signals();
	pthread_sigmask(SIG_SETMASK, &savedMask, nullptr);
	if (error != 0)
		errno = error;
	return error == 0;
}

// The shell's wait status; 127 as its exit code when it could not be started.
int run_shell(const char* command, char* const envp[])
{
	const char* argv[] = {"sh", "-c", "--", command, nullptr};
	int status = W_EXITCODE(127, 0);
	run_child(kShell, argv, envp, &status);
	return status;
}

// A line that only makes the shell become a program starts that program
// the way the shell would: found on the shell's PATH, with the shell's
// environment. False when it cannot be, so that the shell tries and says
// why itself.
bool run_program(const ExecCommand& line, const char* path, std::vector<std::string> entries,
	int* status)
{
	if (path == nullptr || !shell_working_directory(&entries))
		return false;
	std::string program = find_program(line.Words()[0], path);
	if (program.empty())
		return false;
	std::vector<const char*> argv;
	for (const std::string& word : line.Words())
		argv.push_back(word.c_str());
	argv.push_back(nullptr);
	return run_child(program.c_str(), argv.data(), environment_with(entries).data(), status);
}

}  // namespace

extern "C" int system(const char* command)
{
	if (command == nullptr)
		return run_shell("exit 0", environ) == 0;
	std::vector<std::string> entries;
	std::string path = shell_path();
	if (!path.empty())
		entries.push_back("PATH=" + path);
	const char* shellsPath = path.empty() ? getenv("PATH") : path.c_str();
	int status;
	ExecCommand line(command);
	if (line.IsLiteral() && run_program(line, shellsPath, entries, &status))
		return status;
	return run_shell(command, environment_with(entries).data());
}
