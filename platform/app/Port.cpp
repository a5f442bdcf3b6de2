/*
 * One lock guards the queue, the closed flag and a count of the threads inside a wait. Readers and
 * writers sleep on the same condition, each with its own test, so a change wakes them all. Close()
 * sets the flag, then sleeps until the count is back to zero.
 */
#include <Port.h>

#include <Message.h>

Port::Port(int32 capacity)
	:
	fCapacity(capacity > 0 ? capacity : 1),
	fWaiting(0),
	fClosed(false)
{
}

Port::~Port()
{
	Close();
	for (BMessage* message : fQueue)
		delete message;
}

status_t Port::Write(BMessage* message, bool mayWait)
{
	std::unique_lock<std::mutex> lock(fLock);
	if (mayWait && !fClosed && static_cast<int32>(fQueue.size()) >= fCapacity) {
		fWaiting++;
		fChanged.wait(lock, [this] {
			return fClosed || static_cast<int32>(fQueue.size()) < fCapacity;
		});
		fWaiting--;
		fLeft.notify_all();
	}
	if (fClosed) {
		delete message;
		return B_BAD_PORT_ID;
	}
	fQueue.push_back(message);
	fChanged.notify_all();
	return B_OK;
}

status_t Port::Read(BMessage** message)
{
	std::unique_lock<std::mutex> lock(fLock);
	fWaiting++;
	fChanged.wait(lock, [this] { return fClosed || !fQueue.empty(); });
	fWaiting--;
	fLeft.notify_all();
	// A close wins over queued messages: they stay in the queue for the destructor to delete.
	if (fClosed)
		return B_BAD_PORT_ID;
	*message = fQueue.front();
	fQueue.pop_front();
	fChanged.notify_all();
	return B_OK;
}

void Port::Close()
{
	std::unique_lock<std::mutex> lock(fLock);
	fClosed = true;
	fChanged.notify_all();
	fLeft.wait(lock, [this] { return fWaiting == 0; });
}

int32 Port::CountMessages() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return static_cast<int32>(fQueue.size());
}
