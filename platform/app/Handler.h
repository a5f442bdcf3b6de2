// BHandler: an object that messages are dispatched to, on its looper's thread.
#pragma once

#include <String.h>

class BLooper;
class BMessage;

class BHandler {
public:
	BHandler(const char* name = nullptr);
	virtual ~BHandler();

	// The default answers nothing and drops the message.
	virtual void MessageReceived(BMessage* message);

	BLooper* Looper() const { return fLooper; }
	const char* Name() const { return fName.String(); }
	void SetName(const char* name) { fName = name; }

private:
	friend class BLooper;

	BString fName;
	BLooper* fLooper;
};
