// Answer: a value that one thread gives once and another waits for, such as
// what the display thread answers a caller. Give() notifies while it holds
// the lock, so the waiter may let the answer go as soon as Wait() returns;
// the giver must touch nothing of the waiter's after it.
#pragma once

#include <condition_variable>
#include <mutex>
#include <utility>

template<typename T>
class Answer {
public:
	void Give(T value)
	{
		std::lock_guard<std::mutex> lock(fLock);
		fValue = std::move(value);
		fGiven = true;
		fGivenChanged.notify_one();
	}

	T Wait()
	{
		std::unique_lock<std::mutex> lock(fLock);
		fGivenChanged.wait(lock, [this] { return fGiven; });
		return std::move(fValue);
	}

private:
	std::mutex fLock;
	std::condition_variable fGivenChanged;
	T fValue{};
	bool fGiven = false;
};
