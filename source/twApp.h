// twApp: the application. Its thread only looks at commands and forwards
// jobs to the worker looper; it never touches a file.
#pragma once

#include <Application.h>

class twLooper;
class twWin;

class twApp : public BApplication {
public:
	twApp();
	~twApp() override;

	void MessageReceived(BMessage* message) override;
	void Quit() override;
	void ReadyToRun() override;
	void ArgvReceived(int32 argc, char** argv) override;
	void RefsReceived(BMessage* message) override;

private:
	void QuitWithUsage();

	bool commandLineJob;
	twWin* window;
	twLooper* looper;
};
