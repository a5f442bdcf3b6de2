// BLooper: a message queue and the thread that empties it.
//
// Threading: Run() starts the thread; every message is dispatched on it, one
// at a time, in the order posted. Any thread may post. B_QUIT_REQUESTED ends
// the thread after the messages queued before it (when QuitRequested agrees)
// and the looper deletes itself. The queue holds `portCapacity` messages; a
// post to a full queue waits for room rather than lose the message.
#pragma once

#include <Handler.h>
#include <OS.h>

class Port;

class BLooper : public BHandler {
public:
	BLooper(const char* name = nullptr, int32 priority = B_NORMAL_PRIORITY,
		int32 portCapacity = 200);
	~BLooper() override;

	virtual thread_id Run();
	// On the looper's own thread: ends the loop after the current message and
	// deletes the looper. From another thread: the same, after waiting for it.
	virtual void Quit();
	virtual bool QuitRequested();

	// Queue a copy; the caller keeps its message.
	status_t PostMessage(BMessage* message);
	status_t PostMessage(uint32 command);

	virtual void DispatchMessage(BMessage* message, BHandler* handler);

	thread_id Thread() const { return fThread; }
	bool IsRunning() const;  // true on the looper's own thread after Run()

	bool Lock();
	void Unlock();

protected:
	// The loop of the looper's thread, exposed for BApplication, which runs it
	// on the thread that called Run(). Returns when the loop has been quit.
	void _Loop();

private:
	static status_t _ThreadEntry(void* looper);

	Port* fPort;
	thread_id fThread;
	int32 fPriority;
	bool fQuitting;
	struct LockState;
	LockState* fLock;
};
