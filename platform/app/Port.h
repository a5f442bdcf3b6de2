// Port: the bounded queue of messages in front of a looper.
//
// Threading: any thread may write, one thread reads. A write to a full queue
// waits until the reader has made room: an accepted message is never
// dropped. A writer that must not wait, such as the reading thread itself
// (which alone could make room), goes over the capacity instead. Close()
// wakes every waiting reader and writer; from then on reads and writes fail
// with B_BAD_PORT_ID, and it returns only when no thread waits any more, so
// the port can be deleted right after it.
#pragma once

#include <SupportDefs.h>

#include <condition_variable>
#include <deque>
#include <mutex>

class BMessage;

class Port {
public:
	explicit Port(int32 capacity);
	~Port();  // deletes the messages still queued

	// Takes the message, also when it fails (a closed port deletes it).
	status_t Write(BMessage* message, bool mayWait = true);
	// Waits for the first message and hands it over to the caller.
	status_t Read(BMessage** message);
	void Close();

	int32 Capacity() const { return fCapacity; }
	int32 CountMessages() const;

private:
	int32 fCapacity;
	mutable std::mutex fLock;
	std::condition_variable fChanged;  // a message, room, or the close
	std::condition_variable fLeft;  // a waiter left a closed port
	std::deque<BMessage*> fQueue;
	int32 fWaiting;
	bool fClosed;
};
