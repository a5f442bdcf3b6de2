// BApplication: the looper of the process, run on the thread that calls
// Run(), usually main's. be_app points to the one application.
//
// Threading: every hook runs on the application thread. Any thread may post.
//
// Launch: the constructor reads the process's command line itself (see
// CommandLine.h), so main() need not hand it over. Run() then dispatches, in
// this order, ArgvReceived() for a command line or RefsReceived() for files
// opened with the application ("PROGRAM --open-with FILE..."), then
// ReadyToRun(), then whatever was posted.
//
// Single launch (the default, B_SINGLE_LAUNCH): a plain start or an
// open-with, while an instance of the same signature runs for the same user,
// is handed to that instance instead (see LaunchChannel.h): a plain start
// reaches it as B_SILENT_RELAUNCH, that is AppActivated(true), which brings
// its windows to the front; opened files reach its RefsReceived(). The new
// process's Run() then returns at once. A command line always runs in its
// own process and never takes the instance's place: a script must not
// close the window of a user. B_MULTIPLE_LAUNCH turns all this off.
//
// Quitting: B_QUIT_REQUESTED asks QuitRequested(); when it agrees, Quit().
// Quit() on the application thread ends the loop after the current message,
// and Run() returns; what is still queued, a further quit request among it,
// is never dispatched.
#pragma once

#include <AppDefs.h>
#include <Looper.h>
#include <Roster.h>

#include <mutex>
#include <vector>

class LaunchChannel;

class BApplication : public BLooper {
public:
	BApplication(const char* signature);
	BApplication(const char* signature, uint32 launchFlags);
	~BApplication() override;

	// B_BAD_VALUE for a signature that is no "application/..." type.
	status_t InitCheck() const { return fInitStatus; }
	const char* Signature() const { return fSignature.String(); }

	// Runs the loop on the calling thread; returns when Quit() has ended it,
	// at once when the launch went to the running instance.
	thread_id Run() override;
	// On the application thread, or before Run(): the loop ends after the
	// current message. From another thread: queues that quit and returns.
	void Quit() override;
	// Asks the windows. With none running, it agrees. Otherwise it posts
	// B_QUIT_REQUESTED to each running window and answers no for now; once
	// the last of them has unregistered, the application posts itself a new
	// quit request, which then finds no window and agrees. The application thread
	// never waits for a window, so no window can deadlock it. A window that
	// refuses keeps the application running; when it goes later, the quit
	// still pending is carried out.
	bool QuitRequested() override;
	void DispatchMessage(BMessage* message, BHandler* handler) override;

	virtual void ReadyToRun();
	virtual void ArgvReceived(int32 argc, char** argv);
	virtual void RefsReceived(BMessage* message);
	// The default posts B_APP_ACTIVATED ("active") to each window.
	virtual void AppActivated(bool active);

	// The windows, for the interface kit: a window registers when it is
	// created and unregisters before it is deleted. WindowAt() gives the
	// window's looper (a BWindow); it stays valid only while that window
	// lives, so use it on the application thread while the window cannot go.
	void RegisterWindow(BLooper* window);
	void UnregisterWindow(BLooper* window);
	int32 CountWindows() const;
	BLooper* WindowAt(int32 index) const;
	// Posts a copy to each running window, from any thread, never waiting
	// for a full queue (that window goes without); how many got it.
	int32 PostToWindows(const BMessage& message);

private:
	void _PostLaunch();
	void _HandOverOrListen(const BMessage& launch);
	void _DispatchArgv(const BMessage& message);
	int32 _PostToWindows(const BMessage& message);
	int32 _CountRunningWindows() const;
	void _CloseChannel();

	BString fSignature;
	uint32 fLaunchFlags;
	status_t fInitStatus;
	bool fHandedOver;
	LaunchChannel* fChannel;
	mutable std::mutex fWindowsLock;
	std::vector<BLooper*> fWindows;
	bool fQuitPending;  // under fWindowsLock
};

extern BApplication* be_app;
