/*
 * Forwards file jobs to a worker looper that starts with the application, and opens the window
 * unless a command-line job came first or no display can be reached. Quitting ends the worker
 * first, then the application.
 */
#include "twApp.h"

#include "JobHandler.h"
#include "twLooper.h"
#include "twWin.h"

#include <InterfaceDefs.h>

#include <cstdio>

static const char* const kSignature = "application/x-Quenlow.Tailwright";

twApp::twApp()
	:
	BApplication(kSignature),
	commandLineJob(false),
	looper(new twLooper)
{
	looper->Run();
}

twApp::~twApp()
{
}

void twApp::MessageReceived(BMessage* message)
{
	if (message->what == kMsgRefs)
		looper->PostMessage(message);
	else
		BHandler::MessageReceived(message);
}

void twApp::RefsReceived(BMessage* message)
{
	message->what = kMsgRefs;
	looper->PostMessage(message);
}

void twApp::ReadyToRun()
{
	if (commandLineJob)
		return;
	if (display_status() != B_OK) {
		fprintf(stderr, "Tailwright: no X display to open the window on (is DISPLAY set?).\n");
		Quit();
		return;
	}
	(new twWin)->Show();
}

void twApp::Quit()
{
	// The worker may delete itself as soon as its quit is posted.
	thread_id worker = looper->Thread();
	looper->PostMessage(B_QUIT_REQUESTED);
	status_t exitValue;
	// Waiting here lets the jobs already queued finish before the application goes away.
	wait_for_thread(worker, &exitValue);
	BApplication::Quit();
}
