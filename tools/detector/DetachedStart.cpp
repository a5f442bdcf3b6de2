#include "DetachedStart.h"

#include "DetectorAddress.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

#if TW_FAULT_HOOKS
// Faults are armed for the process under test, not for the service.
static bool goes_to_service(const char* variable)
{
	return strncmp(variable, "TAILWRIGHT_FAULTS=", 18) != 0;
}
#else
static bool goes_to_service(const char*)
{
	return true;
}
#endif

// The caller's environment, for the service.
static std::vector<char*> service_environment()
{
	std::vector<char*> variables;
	for (char** entry = environ; *entry != nullptr; entry++) {
		if (goes_to_service(*entry))
			variables.push_back(*entry);
	}
	variables.push_back(nullptr);
	return variables;
}

// In the grandchild, which the caller never waits for. Only calls that are
// safe after fork().
[[noreturn]] static void become(const char* program, char* const* environment)
{
	int null = open("/dev/null", O_RDWR);
	if (null < 0)
		_exit(127);
	for (int stream = 0; stream < 3; stream++)
		dup2(null, stream);
	close_range(3, ~0U, 0);
	sigset_t none;
	sigemptyset(&none);
	sigprocmask(SIG_SETMASK, &none, nullptr);
	if (chdir("/") != 0)
		_exit(127);
	char* const arguments[] = {const_cast<char*>(program), nullptr};
	execve(program, arguments, environment);
	_exit(127);
}

status_t StartDetached(const std::string& program)
{
	// Built before fork(): the children only make system calls.
	std::vector<char*> environment = service_environment();
	pid_t child = fork();
	if (child < 0)
		return status_from_errno(errno);
	if (child == 0) {
		if (setsid() < 0)
			_exit(127);
		pid_t grandchild = fork();
		if (grandchild != 0)
			_exit(grandchild < 0 ? 127 : 0);
		become(program.c_str(), environment.data());
	}
	int status;
	while (waitpid(child, &status, 0) < 0) {
		// With SIGCHLD ignored the child is gone unwaited for.
		if (errno == ECHILD)
			return B_OK;
		if (errno != EINTR)
			return status_from_errno(errno);
	}
	return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? B_OK : B_ERROR;
}

status_t StartDetectionService()
{
	std::string program;
	status_t status = DetectorAddress::ProgramBeside(&program);
	DetectorAddress address;
	if (status == B_OK)
		status = DetectorAddress::Get(program, &address);
	return status == B_OK ? StartDetached(program) : status;
}
