// DisplayThread: the one thread of a process that talks to the X server,
// through FLTK. It plays the display server for every window, menu and alert
// of the process, in the application and in add-on mode alike.
//
// Threading: FLTK is used on this thread and nowhere else. Other threads
// hand it requests: Post() queues one and returns, Call() queues one and
// waits for it to have run. Requests run one at a time in the order queued,
// also while a pop-up menu is open. PostModal() queues work that runs an
// event loop of its own (a pop-up menu); it runs when no other such work
// does, and requests keep flowing meanwhile.
#pragma once

#include <SupportDefs.h>

#include <functional>

class DisplayThread {
public:
	// Connects to $DISPLAY and starts the thread, on the first call; every
	// call returns the status of that first one.
	static status_t Start();
	static bool IsCurrent();

	// Only after Start() gave B_OK.
	static void Post(std::function<void()> request);
	static void Call(const std::function<void()>& request);
	static void PostModal(std::function<void()> request);
};
