// twLooper: the worker. Every job of the application runs on its thread,
// one at a time, in the order posted.
//
// Threading: other threads only post to it; MessageReceived, and with it
// every HandleRefs of the application, runs on the worker's own thread. It
// ends on the B_QUIT_REQUESTED that twApp::Quit posts, after the jobs
// queued before it, and deletes itself on that thread.
#pragma once

#include <Looper.h>

class twLooper : public BLooper {
public:
	twLooper();
	~twLooper() override;

	void MessageReceived(BMessage* message) override;
};
