// twApp: the application. Its thread looks at commands and forwards jobs to
// the worker looper; it reads and writes no file. The one file it opens is
// the command line's, in ArgvReceived, and only to check that it opens for
// reading: nothing is read, and it is closed when the hook returns. The
// main window is not kept: it belongs to itself and is deleted when it
// quits, and nothing here needs it after ReadyToRun.
//
// Threading: every hook runs on the application thread; jobs leave it only
// as posted copies.
#pragma once

#include <Application.h>

class twLooper;

class twApp : public BApplication {
public:
	twApp();
	~twApp() override;

	void MessageReceived(BMessage* message) override;
	void Quit() override;
	void ReadyToRun() override;
	// The command line (CommandLine.cpp).
	void ArgvReceived(int32 argc, char** argv) override;
	void RefsReceived(BMessage* message) override;

private:
	void QuitWithUsage();

	bool commandLineJob;
	twLooper* looper;
};
