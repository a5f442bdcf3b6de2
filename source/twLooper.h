// twLooper: the worker. Every job of the application runs on its thread,
// one at a time, in the order posted.
#pragma once

#include <Looper.h>

class twLooper : public BLooper {
public:
	twLooper();
	~twLooper() override;

	void MessageReceived(BMessage* message) override;
};
