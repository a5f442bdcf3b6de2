/*
 * Starts a helper in a session of its own, hands it its input over a socket pair and waits for its
 * first process to exit. SpawnSetup holds the descriptor, signal and session settings;
 * start_detached_helper spawns with them, sends the input, closes its end so that the helper reads
 * end of file, then polls in wait_for_detaching.
 */
#include "DetachedHelper.h"

#include <OS.h>
#include <PrivateSockets.h>
#include <SystemCalls.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// It only has to read its input and fork.
static const bigtime_t kDetachPatience = 5000000;
static const bigtime_t kPollDelay = 1000;

namespace {

class SpawnSetup {
public:
	SpawnSetup()
	{
		posix_spawn_file_actions_init(&fActions);
		posix_spawnattr_init(&fAttributes);
	}
	~SpawnSetup()
	{
		posix_spawn_file_actions_destroy(&fActions);
		posix_spawnattr_destroy(&fAttributes);
	}
	SpawnSetup(const SpawnSetup&) = delete;
	SpawnSetup& operator=(const SpawnSetup&) = delete;

	// `input` becomes standard input; nothing else is inherited.
	int Prepare(int input)
	{
		sigset_t none, all;
		sigemptyset(&none);
		sigfillset(&all);
		// The child runs these actions in the order added: the input is copied before the closing
		// from descriptor 3 up takes the original away, and standard output is opened before
		// standard error copies it.
		int error = posix_spawn_file_actions_adddup2(&fActions, input, STDIN_FILENO);
		if (error == 0)
			error = posix_spawn_file_actions_addopen(&fActions, STDOUT_FILENO, "/dev/null",
				O_WRONLY, 0);
		if (error == 0)
			error = posix_spawn_file_actions_adddup2(&fActions, STDOUT_FILENO, STDERR_FILENO);
		if (error == 0)
			error = posix_spawn_file_actions_addclosefrom_np(&fActions, STDERR_FILENO + 1);
		// Without these flags the spawn would ignore the mask and the default set given below.
		if (error == 0)
			error = posix_spawnattr_setflags(&fAttributes,
				POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
		if (error == 0)
			error = posix_spawnattr_setsigmask(&fAttributes, &none);
		if (error == 0)
			error = posix_spawnattr_setsigdefault(&fAttributes, &all);
		return error;
	}

	const posix_spawn_file_actions_t* Actions() const { return &fActions; }
	const posix_spawnattr_t* Attributes() const { return &fAttributes; }

private:
	posix_spawn_file_actions_t fActions;
	posix_spawnattr_t fAttributes;
};

// The first process's end; ECHILD where the host reaps its children itself.
status_t wait_for_detaching(pid_t child)
{
	const bigtime_t deadline = system_time() + kDetachPatience;
	for (;;) {
		int status = 0;
		// WNOHANG leaves the deadline to this loop; after EINTR it goes on to that check and polls
		// again.
		pid_t ended = sys::waitpid(child, &status, WNOHANG);
		if (ended == child)
			return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? B_OK : B_ERROR;
		if (ended < 0 && errno == ECHILD)
			return B_OK;
		if (ended < 0 && errno != EINTR)
			return status_from_errno(errno);
		if (system_time() > deadline)
			return B_TIMED_OUT;
		snooze(kPollDelay);
	}
}

}  // namespace

status_t start_detached_helper(const std::vector<std::string>& argv, const void* input,
	size_t size)
{
	if (argv.empty())
		return B_BAD_VALUE;
	int fds[2];
	if (sys::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
		return status_from_errno(errno);
	SpawnSetup setup;
	int error = setup.Prepare(fds[1]);
	std::vector<char*> arguments;
	for (const std::string& argument : argv)
		arguments.push_back(const_cast<char*>(argument.c_str()));
	arguments.push_back(nullptr);
	pid_t child = -1;
	if (error == 0)
		error = sys::posix_spawnp(&child, arguments[0], setup.Actions(), setup.Attributes(),
			arguments.data(), environ);
	// The helper has its own copy. With ours still open, a helper that died early could leave the
	// sending blocked.
	sys::close(fds[1]);
	if (error != 0) {
		sys::close(fds[0]);
		return status_from_errno(error);
	}
	status_t sent = send_all(fds[0], input, size);
	// The end of the input.
	sys::close(fds[0]);
	// Waited for even when sending failed, so that the first process can still be reaped.
	status_t detached = wait_for_detaching(child);
	return sent != B_OK ? sent : detached;
}
