// BLooper: a message queue and the thread that empties it.
//
// Threading: Run() starts the thread; every message is dispatched on it, one
// at a time, in the order posted, with the looper locked, and deleted after
// its dispatch. Any thread may post. B_QUIT_REQUESTED ends the thread after
// the messages queued before it (when QuitRequested agrees), messages queued
// after it are never dispatched, and the looper deletes itself on its own
// thread. The queue holds `portCapacity` messages; a post to a full queue
// waits for room rather than lose the message, except a post from the
// looper's own thread, which could never get room by waiting: it goes over
// the capacity instead.
#pragma once

#include <Handler.h>
#include <OS.h>

#include <atomic>

class BApplication;
class Port;

class BLooper : public BHandler {
public:
	BLooper(const char* name = nullptr, int32 priority = B_NORMAL_PRIORITY,
		int32 portCapacity = 200);
	// Deleting is the loop's own business once the looper runs: call Quit().
	~BLooper() override;

	// Starts the thread and returns its id, or a negative status.
	virtual thread_id Run();
	// On the looper's own thread: ends the loop after the current message and
	// deletes the looper. From another thread: the same, after the messages
	// already queued, and returns when the thread has ended (a lock the
	// caller holds on the looper is given up first). A looper that never ran
	// is deleted at once.
	virtual void Quit();
	// Asked on B_QUIT_REQUESTED; the default agrees.
	virtual bool QuitRequested();

	// Queue a copy; the caller keeps its message. B_BAD_PORT_ID once the
	// loop has ended.
	status_t PostMessage(BMessage* message);
	status_t PostMessage(uint32 command);

	// B_QUIT_REQUESTED asks QuitRequested() and quits when it agrees; every
	// other message goes to the handler's MessageReceived().
	virtual void DispatchMessage(BMessage* message, BHandler* handler);

	thread_id Thread() const { return fThread; }
	// True from Run() until the loop has ended.
	bool IsRunning() const { return fThread >= 0 && !fEnded; }

	// A recursive lock; the loop holds it while it dispatches.
	bool Lock();
	void Unlock();
	bool IsLocked() const;  // by the calling thread

protected:
	// The loop, exposed for BApplication, which runs it on the thread that
	// called Run(). Returns when the loop has been quit.
	void _Loop();
	// Makes the loop end after the current message; on the looper's thread.
	void _EndLoop() { fQuitting = true; }
	// Queues an unconditional quit behind the messages already queued.
	status_t _PostQuit();
	// For the platform's own notices, which must never wait on a full queue:
	// the application's, and what the display thread posts to a window.
	status_t _PostWithoutWaiting(const BMessage& message);

private:
	friend class BApplication;

	static status_t _ThreadEntry(void* looper);
	void _Release(bool allLevels);

	Port* fPort;
	std::atomic<thread_id> fThread;
	int32 fPriority;
	bool fQuitting;
	std::atomic<bool> fEnded;
	struct LockState;
	LockState* fLock;
};
