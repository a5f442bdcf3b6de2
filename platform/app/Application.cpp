// The application's loop runs on the caller's thread. Its first messages
// come from the command line, unless the launch went to the instance that
// already runs; its windows are kept in a small registry so that quitting
// can ask them, without ever waiting for one.

#include <Application.h>

#include <CommandLine.h>
#include <LaunchChannel.h>
#include <Message.h>

#include <strings.h>

#include <cstring>

#include <algorithm>
#include <string>

BApplication* be_app = nullptr;

static const char* const kSignaturePrefix = "application/";

static bool is_application_signature(const char* signature)
{
	size_t prefix = strlen(kSignaturePrefix);
	return signature != nullptr && strncasecmp(signature, kSignaturePrefix, prefix) == 0
		&& signature[prefix] != '\0';
}

BApplication::BApplication(const char* signature)
	:
	BApplication(signature, B_SINGLE_LAUNCH)
{
}

BApplication::BApplication(const char* signature, uint32 launchFlags)
	:
	BLooper(signature),
	fSignature(signature),
	fLaunchFlags(launchFlags),
	fInitStatus(is_application_signature(signature) ? B_OK : B_BAD_VALUE),
	fHandedOver(false),
	fChannel(nullptr),
	fQuitPending(false)
{
	be_app = this;
	_PostLaunch();
}

BApplication::~BApplication()
{
	_CloseChannel();
	if (be_app == this)
		be_app = nullptr;
}

// A process whose command line cannot be read starts as if it had none.
void BApplication::_PostLaunch()
{
	std::vector<std::string> arguments;
	read_command_line(&arguments);
	BMessage launch;
	make_launch_message(arguments, &launch);
	bool singleLaunch = (fLaunchFlags & B_LAUNCH_MASK) != B_MULTIPLE_LAUNCH;
	if (launch.what != B_ARGV_RECEIVED && singleLaunch && fInitStatus == B_OK) {
		_HandOverOrListen(launch);
		if (fHandedOver)
			return;
	}
	if (launch.what != B_SILENT_RELAUNCH)
		PostMessage(&launch);
	PostMessage(B_READY_TO_RUN);
}

// Without a usable channel the process simply runs on its own.
void BApplication::_HandOverOrListen(const BMessage& launch)
{
	fChannel = new LaunchChannel(fSignature.String());
	auto receiver = [this](const BMessage& received) { return _PostWithoutWaiting(received); };
	if (fChannel->Open(launch, receiver, &fHandedOver) != B_OK || fHandedOver)
		_CloseChannel();
}

void BApplication::_CloseChannel()
{
	delete fChannel;
	fChannel = nullptr;
}

thread_id BApplication::Run()
{
	if (!fHandedOver)
		_Loop();
	_CloseChannel();
	return find_thread(nullptr);
}

void BApplication::Quit()
{
	if (Thread() < 0 || find_thread(nullptr) == Thread())
		_EndLoop();
	else
		_PostQuit();
}

bool BApplication::QuitRequested()
{
	std::lock_guard<std::mutex> lock(fWindowsLock);
	fQuitPending = _PostToWindows(BMessage(B_QUIT_REQUESTED)) > 0;
	return !fQuitPending;
}

void BApplication::DispatchMessage(BMessage* message, BHandler* handler)
{
	switch (message->what) {
		case B_ARGV_RECEIVED:
			_DispatchArgv(*message);
			break;
		case B_REFS_RECEIVED:
			RefsReceived(message);
			break;
		case B_READY_TO_RUN:
			ReadyToRun();
			break;
		case B_SILENT_RELAUNCH:
			AppActivated(true);
			break;
		case B_QUIT_REQUESTED:
			// A launch that comes while the quit goes on must start anew.
			if (QuitRequested()) {
				_CloseChannel();
				Quit();
			}
			break;
		default:
			BLooper::DispatchMessage(message, handler);
			break;
	}
}

// The hook may keep nothing of argv: it lives for the call.
void BApplication::_DispatchArgv(const BMessage& message)
{
	std::vector<std::string> arguments;
	arguments_from_message(message, &arguments);
	std::vector<char*> argv;
	for (std::string& argument : arguments)
		argv.push_back(argument.data());
	argv.push_back(nullptr);
	ArgvReceived(static_cast<int32>(arguments.size()), argv.data());
}

void BApplication::ReadyToRun()
{
}

void BApplication::ArgvReceived(int32, char**)
{
}

void BApplication::RefsReceived(BMessage*)
{
}

void BApplication::AppActivated(bool active)
{
	BMessage notice(B_APP_ACTIVATED);
	notice.AddBool("active", active);
	std::lock_guard<std::mutex> lock(fWindowsLock);
	_PostToWindows(notice);
}

int32 BApplication::PostToWindows(const BMessage& message)
{
	std::lock_guard<std::mutex> lock(fWindowsLock);
	return _PostToWindows(message);
}

// Called with fWindowsLock held, which keeps every window alive meanwhile;
// the posts do not wait, so a window's full queue cannot hold us. A window
// whose loop does not run could not answer: it is left out. Returns how
// many windows got the message.
int32 BApplication::_PostToWindows(const BMessage& message)
{
	int32 count = 0;
	for (BLooper* window : fWindows) {
		if (window->IsRunning() && window->_PostWithoutWaiting(message) == B_OK)
			count++;
	}
	return count;
}

void BApplication::RegisterWindow(BLooper* window)
{
	std::lock_guard<std::mutex> lock(fWindowsLock);
	if (window != nullptr && std::find(fWindows.begin(), fWindows.end(), window) == fWindows.end())
		fWindows.push_back(window);
}

void BApplication::UnregisterWindow(BLooper* window)
{
	std::lock_guard<std::mutex> lock(fWindowsLock);
	auto found = std::find(fWindows.begin(), fWindows.end(), window);
	if (found == fWindows.end())
		return;
	fWindows.erase(found);
	if (fQuitPending && _CountRunningWindows() == 0) {
		fQuitPending = false;
		_PostWithoutWaiting(BMessage(B_QUIT_REQUESTED));
	}
}

// Called with fWindowsLock held.
int32 BApplication::_CountRunningWindows() const
{
	return static_cast<int32>(std::count_if(fWindows.begin(), fWindows.end(),
		[](const BLooper* window) { return window->IsRunning(); }));
}

int32 BApplication::CountWindows() const
{
	std::lock_guard<std::mutex> lock(fWindowsLock);
	return static_cast<int32>(fWindows.size());
}

BLooper* BApplication::WindowAt(int32 index) const
{
	std::lock_guard<std::mutex> lock(fWindowsLock);
	if (index < 0 || index >= static_cast<int32>(fWindows.size()))
		return nullptr;
	return fWindows[index];
}
