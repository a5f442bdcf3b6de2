/*
 * Runs a program as a direct child and blocks until it ends. run_program first has SIGINT and
 * SIGQUIT ignored, which also yields the set the child must have reset, then blocks SIGCHLD,
 * spawns, waits and undoes both changes, whether or not the start succeeded. Overlapping callers
 * share the saved signal actions under one lock.
 */
#include "ProgramRun.h"

#include <Errors.h>
#include <SystemCalls.h>

#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>

#include <mutex>

namespace {

// Counted, since several threads may each wait for a program of their own.
std::mutex sSignalsLock;
// With two overlapping callers, 0 to 1 saves the actions, 1 to 2 leaves them alone, and only the
// drop from 1 to 0 restores them.
int sWaiting = 0;
struct sigaction sSavedInterrupt;
struct sigaction sSavedQuit;

// The signals the program gets back at their defaults.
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
	// A signal ignored before the first waiter came is left out: ignoring survives exec, so the
	// program inherits it.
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

int spawn(pid_t* child, const char* path, const char* const argv[], char* const envp[],
	const sigset_t& defaults, const sigset_t& mask)
{
	posix_spawnattr_t attributes;
	posix_spawnattr_init(&attributes);
	posix_spawnattr_setsigdefault(&attributes, &defaults);
	posix_spawnattr_setsigmask(&attributes, &mask);
	// Without these flags posix_spawn disregards both sets.
	posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
	int error = sys::posix_spawn(child, path, nullptr, &attributes, const_cast<char* const*>(argv),
		envp);
	posix_spawnattr_destroy(&attributes);
	return error;
}

}  // namespace

status_t run_program(const char* path, const char* const argv[], char* const envp[],
	int* waitStatus)
{
	sigset_t defaults;
	ignore_terminal_signals(&defaults);
	sigset_t childEnds;
	sigset_t savedMask;
	sigemptyset(&childEnds);
	sigaddset(&childEnds, SIGCHLD);
	// Blocked before the spawn, since the child may end at once.
	pthread_sigmask(SIG_BLOCK, &childEnds, &savedMask);

	pid_t child;
	status_t status = B_OK;
	int error = spawn(&child, path, argv, envp, defaults, savedMask);
	// posix_spawn returns its error number; waitpid sets errno.
	if (error != 0) {
		status = status_from_errno(error);
	} else if (sys::retried([&] { return sys::waitpid(child, waitStatus, 0); }) != child) {
		status = status_from_errno(errno);
	}

	restore_terminal_signals();
	pthread_sigmask(SIG_SETMASK, &savedMask, nullptr);
	return status;
}
