/*
 * Starts a child with its input from /dev/null and its standard output in a file, then polls it
 * without blocking. Running() records the end, which ExitStatus() and the destructor rely on.
 */
#include "gui/Program.h"

#include "TestFiles.h"
#include "gui/XSession.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace testing_files;

namespace window_testing {

Program::Program(std::vector<std::string> argv, const std::vector<std::string>& environment,
	const std::string& output)
	:
	fOutput(output)
{
	std::vector<std::string> variables = changed_environment(environment);
	// The pointers refer into argv and variables, which must outlive the execve.
	std::vector<char*> args = pointers(argv);
	std::vector<char*> envp = pointers(variables);
	pid_t parent = getpid();
	fPid = fork();
	if (fPid == 0) {
		prctl(PR_SET_PDEATHSIG, SIGKILL);
		// A parent that died before prctl took effect sends no signal, so the child checks for it.
		if (getppid() != parent)
			_exit(127);
		int input = open("/dev/null", O_RDONLY);
		int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		dup2(input, STDIN_FILENO);
		dup2(out, STDOUT_FILENO);
		execve(args[0], args.data(), envp.data());
		_exit(127);
	}
}

Program::~Program()
{
	if (fPid > 0 && !fEnded) {
		kill(fPid, SIGKILL);
		waitpid(fPid, nullptr, 0);
	}
}

bool Program::Running()
{
	// A child can be reaped only once; fEnded prevents a second wait, or a kill of a reused pid.
	if (!fEnded && waitpid(fPid, &fStatus, WNOHANG) == fPid)
		fEnded = true;
	return !fEnded;
}

int Program::ExitStatus()
{
	if (!xsession::wait_until([this] { return !Running(); }))
		return -1;
	return WIFEXITED(fStatus) ? WEXITSTATUS(fStatus) : -1;
}

std::string Program::Out() const
{
	return ReadFile(fOutput);
}

}  // namespace window_testing
