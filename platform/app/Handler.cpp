#include <Handler.h>

BHandler::BHandler(const char* name)
	:
	fName(name),
	fLooper(nullptr)
{
}

BHandler::~BHandler()
{
}

// Nobody wanted the message; the loop deletes it after the dispatch.
void BHandler::MessageReceived(BMessage*)
{
}
