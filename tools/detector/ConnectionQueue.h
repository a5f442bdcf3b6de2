// ConnectionQueue: the connections the service has accepted and not yet
// answered, handed from its listening thread to its workers.
//
// Bounded: a connection it has no room for is the caller's to refuse. It also
// keeps the time of the last answer, by which the service knows it is idle.
// Threading: any thread; Pop() waits.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

class ConnectionQueue {
public:
	typedef std::chrono::steady_clock Clock;

	explicit ConnectionQueue(size_t capacity);
	~ConnectionQueue();  // closes the connections left

	// False when it is full or closed; the connection stays the caller's.
	bool Push(int connection);
	// The next connection, once there is one; -1 when closed and empty.
	int Pop();
	// The worker that popped a connection is done with it.
	void Done();
	// Wakes every worker; what is left is still handed out.
	void Close();

	// Whether more connections wait than workers do.
	bool NeedsWorker() const;
	// How long nothing has waited or been in hand; zero while something is.
	Clock::duration IdleTime() const;

private:
	mutable std::mutex fLock;
	std::condition_variable fReady;
	std::deque<int> fWaiting;
	size_t fCapacity;
	size_t fInHand;
	size_t fIdleWorkers;
	bool fClosed;
	Clock::time_point fLastDone;
};
