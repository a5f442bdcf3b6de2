// DetectorService: the user's detection service, which keeps libmagic loaded
// and warm for the mimesets that ask it.
//
// It owns its address (DetectorAddress.h) while it holds the lock file's
// exclusive flock, which the kernel releases however the process ends: so a
// socket found there by the next service is known to be stale and replaced,
// and of two services started at once the one that does not get the lock
// ends. Up to kMaxWorkers workers, each with its own libmagic cookie (a
// cookie is not thread-safe), accept connections themselves, each waiting
// on an epoll set of its own that holds the socket exclusively, so that a
// request wakes one thread: a worker checks that the peer runs as this user,
// takes one request (DetectorProtocol.h) and answers it. A worker that takes
// a connection while no other waits starts another, up to the bound; beyond
// it clients wait in the backlog, and beyond that they are refused and
// detect by themselves. The file examined is the descriptor the client sent,
// opened anew through /proc/self/fd so that its offset is not the client's.
// After kIdleTime without a connection the service gives its address up,
// answers what came before that and ends. It does so at once when the
// databases it loaded have changed (an update of the MIME database or of
// libmagic's, found at the next request): it cannot tell that request, and
// the next client finds no service and starts one that loads them anew.
//
// Threading: Open() and Run() on one thread, which then only watches the
// time; the workers share the listening socket and the counts below.
#pragma once

#include "DetectorAddress.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <pthread.h>
#include <string>
#include <vector>

class MagicDetector;

class DetectorService {
public:
	static constexpr std::chrono::seconds kIdleTime{3};
	static constexpr size_t kMaxWorkers = 8;
	// What a worker is called in /proc and by top -H.
	static constexpr const char* kWorkerName = "detector worker";
	static constexpr int kBacklog = 32;
	// For the request, once connected.
	static constexpr int kRequestPatience = 1000;  // milliseconds

	DetectorService();
	~DetectorService();

	// Takes the address; B_BUSY when a live service has it.
	status_t Open();
	// Serves until idle, then gives the address up.
	void Run();

private:
	typedef std::chrono::steady_clock Clock;

	status_t _Listen();
	void _WaitUntilIdle(std::unique_lock<std::mutex>& lock);
	status_t _AddWorker();
	static void* _WorkerEntry(void* service);
	void _Work();
	int _NextConnection(int wakeup);
	void _Took();
	void _Done();
	void _Answer(int connection, MagicDetector* detector);
	bool _DatabasesUnchanged();

	DetectorAddress fAddress;
	// The databases as they were when the workers loaded them.
	std::string fMarks;
	int fLockFd;
	int fListenFd;

	std::mutex fLock;
	std::condition_variable fChanged;
	std::vector<pthread_t> fWorkers;
	size_t fBusy;
	bool fAwaitingQuiet;
	Clock::time_point fLastDone;
	bool fEnding;
	bool fRetired;
};
