// DetectorService: the user's detection service, which keeps libmagic loaded
// and warm for the mimesets that ask it.
//
// It owns its address (DetectorAddress.h) while it holds the lock file's
// exclusive flock, which the kernel releases however the process ends: so a
// socket found there by the next service is known to be stale and replaced,
// and of two services started at once the one that does not get the lock
// ends. Its listening thread checks that each peer runs as this user and
// queues the connection; up to kMaxWorkers workers, each with its own
// libmagic cookie (a cookie is not thread-safe), take a request each
// (DetectorProtocol.h) and answer it. The file examined is the descriptor
// the client sent, opened anew through /proc/self/fd so that its offset is
// not the client's. After kIdleTime without a request the service gives its
// address up, answers what came before that and ends.
//
// Threading: Open() and Run() on one thread, which is the listening thread.
#pragma once

#include "ConnectionQueue.h"
#include "DetectorAddress.h"

#include <chrono>
#include <pthread.h>
#include <vector>

class MagicDetector;

class DetectorService {
public:
	static constexpr std::chrono::seconds kIdleTime{3};
	static constexpr size_t kMaxWorkers = 8;
	static constexpr size_t kMaxWaiting = 32;
	// For the request, once connected.
	static constexpr int kRequestPatience = 1000;  // milliseconds

	DetectorService();
	~DetectorService();

	// Takes the address; B_BUSY when a live service has it.
	status_t Open();
	// Serves until idle, then gives the address up.
	void Run();

private:
	status_t _Listen();
	void _AcceptAll();
	void _Accept(int connection);
	status_t _AddWorker();
	static void* _WorkerEntry(void* service);
	void _Work();
	void _Answer(int connection, MagicDetector* detector);
	void _End();

	DetectorAddress fAddress;
	int fLockFd;
	int fListenFd;
	ConnectionQueue fQueue;
	std::vector<pthread_t> fWorkers;
};
