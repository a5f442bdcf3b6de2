#include "twApp.h"

#include "tw.h"
#include "twConfig.h"
#include "twLooper.h"
#include "twWin.h"

#include <Entry.h>
#include <File.h>
#include <InterfaceDefs.h>

#include <cstdio>

static const char* const kSignature = "application/x-Quenlow.Tailwright";

twApp::twApp()
	:
	BApplication(kSignature),
	commandLineJob(false),
	window(NULL),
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
	window = new twWin;
	window->Show();
}

void twApp::Quit()
{
	// The worker may delete itself as soon as its quit is posted.
	thread_id worker = looper->Thread();
	looper->PostMessage(B_QUIT_REQUESTED);
	status_t exitValue;
	wait_for_thread(worker, &exitValue);
	BApplication::Quit();
}

static void PrintUsage()
{
	printf("Syntax:  Tailwright style:[add|correct|remove] /path/file \n");
	printf("%s\n", kCreditLine);
	printf("email: %s  homepage: %s\n", kContactEmail, homepageURL);
	printf("\n");
}

// The end of every refused command line but the shortest, which quits at
// once. The window is kept from opening here too: a usage error must not
// flash a window.
void twApp::QuitWithUsage()
{
	PrintUsage();
	commandLineJob = true;
	PostMessage(B_QUIT_REQUESTED);
}

void twApp::ArgvReceived(int32 argc, char** argv)
{
	if (argc <= 2) {
		printf("Both file and style, please.\n");
		PrintUsage();
		Quit();
		return;
	}
	if (argc >= 4) {
		printf("Not more than one file, please.\n");
		QuitWithUsage();
		return;
	}

	BString styleWord(argv[1]);
	int8 style;
	if (styleWord == "style:add")
		style = kStyleCorrectOrAdd;
	else if (styleWord == "style:correct")
		style = kStyleCorrectExisting;
	else if (styleWord == "style:remove")
		style = kStyleRemove;
	else {
		printf("What style?\n");
		QuitWithUsage();
		return;
	}

	entry_ref ref;
	get_ref_for_path(argv[2], &ref);
	BFile file;
	status_t status = file.SetTo(&ref, B_READ_ONLY);
	if (status != B_OK) {
		printf("Tailwright could not open file: %s \n", argv[2]);
		error_check("", status);
		QuitWithUsage();
		return;
	}

	commandLineJob = true;
	BMessage job(kMsgRefs);
	job.AddRef("refs", &ref);
	job.AddInt8("style", style);
	looper->PostMessage(&job);
	PostMessage(B_QUIT_REQUESTED);
}
