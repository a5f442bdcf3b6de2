/*
 * Passes accepted descriptors between threads under one mutex. Push stores one and wakes a waiter,
 * and Pop moves it to the in-hand count. Done must follow each successful Pop, or IdleTime stays
 * at zero.
 */
#include "ConnectionQueue.h"

#include <unistd.h>

ConnectionQueue::ConnectionQueue(size_t capacity)
	:
	fCapacity(capacity),
	fInHand(0),
	fIdleWorkers(0),
	fClosed(false),
	fLastDone(Clock::now())
{
}

ConnectionQueue::~ConnectionQueue()
{
	for (int connection : fWaiting)
		close(connection);
}

bool ConnectionQueue::Push(int connection)
{
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (fClosed || fWaiting.size() >= fCapacity)
			return false;
		fWaiting.push_back(connection);
	}
	fReady.notify_one();
	return true;
}

int ConnectionQueue::Pop()
{
	std::unique_lock<std::mutex> lock(fLock);
	fIdleWorkers++;
	fReady.wait(lock, [this] { return fClosed || !fWaiting.empty(); });
	fIdleWorkers--;
	// Emptiness decides, not fClosed: with two connections left at Close, two more Pops return
	// them and the third gets -1.
	if (fWaiting.empty())
		return -1;
	int connection = fWaiting.front();
	fWaiting.pop_front();
	fInHand++;
	return connection;
}

void ConnectionQueue::Done()
{
	std::lock_guard<std::mutex> lock(fLock);
	fInHand--;
	fLastDone = Clock::now();
}

void ConnectionQueue::Close()
{
	{
		std::lock_guard<std::mutex> lock(fLock);
		fClosed = true;
	}
	fReady.notify_all();
}

bool ConnectionQueue::NeedsWorker() const
{
	std::lock_guard<std::mutex> lock(fLock);
	// A notified worker still counts as idle until it wakes, so one waiting connection and one
	// idle worker (1 > 1) ask for no more.
	return fWaiting.size() > fIdleWorkers;
}

ConnectionQueue::Clock::duration ConnectionQueue::IdleTime() const
{
	std::lock_guard<std::mutex> lock(fLock);
	if (!fWaiting.empty() || fInHand > 0)
		return Clock::duration::zero();
	return Clock::now() - fLastDone;
}
