// A watchdog for a test that waits: past its time limit it says what hung and
// aborts the test process, so a broken test fails instead of hanging.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

class Watchdog {
public:
	Watchdog(std::chrono::seconds limit, std::string what)
		:
		fThread([this, limit, what] { _Watch(limit, what); })
	{
	}

	~Watchdog()
	{
		{
			std::lock_guard<std::mutex> lock(fLock);
			fFinished = true;
		}
		fDone.notify_all();
		fThread.join();
	}

private:
	void _Watch(std::chrono::seconds limit, const std::string& what)
	{
		std::unique_lock<std::mutex> lock(fLock);
		if (fDone.wait_for(lock, limit, [this] { return fFinished; }))
			return;
		fprintf(stderr, "watchdog: %s did not finish within %lld s\n", what.c_str(),
			static_cast<long long>(limit.count()));
		std::abort();
	}

	std::mutex fLock;
	std::condition_variable fDone;
	bool fFinished = false;
	std::thread fThread;  // last, so that it starts when the rest exists
};
