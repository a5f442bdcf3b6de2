/*
 * Hands each kMsgRefs message to HandleRefs on the worker's thread, ignoring other commands.
 */
#include "twLooper.h"

#include "JobHandler.h"

#include <Message.h>

twLooper::twLooper()
	:
	BLooper(NULL, B_NORMAL_PRIORITY, 100)
{
}

twLooper::~twLooper()
{
}

void twLooper::MessageReceived(BMessage* message)
{
	if (message->what == kMsgRefs)
		HandleRefs(message);
}
