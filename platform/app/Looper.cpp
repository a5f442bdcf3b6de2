// The loop reads a message, locks the looper, dispatches, unlocks and
// deletes the message, until a quit ends it. Then the port is closed, so
// that what is still queued is deleted undispatched and later posts fail.

#include <Looper.h>

#include <AppDefs.h>
#include <Message.h>
#include <Port.h>

#include <condition_variable>
#include <mutex>

// What Quit() from another thread queues. The loop handles it itself, so
// no DispatchMessage override ever sees it.
static constexpr uint32 kQuitLooper = '_QLP';

static const char* const kDefaultThreadName = "looper";

struct BLooper::LockState {
	std::mutex mutex;
	std::condition_variable released;
	thread_id owner = B_BAD_THREAD_ID;
	int32 count = 0;
};

BLooper::BLooper(const char* name, int32 priority, int32 portCapacity)
	:
	BHandler(name),
	fPort(new Port(portCapacity)),
	fThread(B_BAD_THREAD_ID),
	fPriority(priority),
	fQuitting(false),
	fEnded(false),
	fLock(new LockState)
{
	fLooper = this;
}

BLooper::~BLooper()
{
	delete fPort;
	delete fLock;
}

thread_id BLooper::Run()
{
	if (fThread >= 0)
		return B_NOT_ALLOWED;
	const char* name = Name()[0] != '\0' ? Name() : kDefaultThreadName;
	thread_id thread = spawn_thread(_ThreadEntry, name, fPriority, this);
	if (thread < 0)
		return thread;
	fThread = thread;
	resume_thread(thread);
	return thread;
}

void BLooper::Quit()
{
	if (fThread < 0) {
		delete this;
		return;
	}
	if (find_thread(nullptr) == fThread) {
		_EndLoop();
		return;
	}
	// Once the quit is queued the looper may be gone: keep what the wait needs.
	thread_id thread = fThread;
	_Release(true);
	_PostQuit();
	status_t exitValue;
	wait_for_thread(thread, &exitValue);
}

bool BLooper::QuitRequested()
{
	return true;
}

status_t BLooper::PostMessage(BMessage* message)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	return fPort->Write(new BMessage(*message), find_thread(nullptr) != fThread);
}

status_t BLooper::PostMessage(uint32 command)
{
	BMessage message(command);
	return PostMessage(&message);
}

status_t BLooper::_PostQuit()
{
	return fPort->Write(new BMessage(kQuitLooper), find_thread(nullptr) != fThread);
}

status_t BLooper::_PostWithoutWaiting(const BMessage& message)
{
	return fPort->Write(new BMessage(message), false);
}

void BLooper::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (message->what == B_QUIT_REQUESTED) {
		if (QuitRequested())
			Quit();
		return;
	}
	if (handler != nullptr)
		handler->MessageReceived(message);
}

bool BLooper::Lock()
{
	thread_id caller = find_thread(nullptr);
	std::unique_lock<std::mutex> lock(fLock->mutex);
	if (fLock->owner != caller) {
		fLock->released.wait(lock, [this] { return fLock->count == 0; });
		fLock->owner = caller;
	}
	fLock->count++;
	return true;
}

void BLooper::Unlock()
{
	_Release(false);
}

bool BLooper::IsLocked() const
{
	std::lock_guard<std::mutex> lock(fLock->mutex);
	return fLock->count > 0 && fLock->owner == find_thread(nullptr);
}

// Gives up one level of the caller's lock, or all of them; a thread that
// holds no lock gives up nothing.
void BLooper::_Release(bool allLevels)
{
	std::lock_guard<std::mutex> lock(fLock->mutex);
	if (fLock->count == 0 || fLock->owner != find_thread(nullptr))
		return;
	fLock->count = allLevels ? 0 : fLock->count - 1;
	if (fLock->count == 0) {
		fLock->owner = B_BAD_THREAD_ID;
		fLock->released.notify_one();
	}
}

void BLooper::_Loop()
{
	fThread = find_thread(nullptr);
	BMessage* message;
	while (!fQuitting && fPort->Read(&message) == B_OK) {
		Lock();
		if (message->what == kQuitLooper)
			Quit();
		else
			DispatchMessage(message, this);
		Unlock();
		delete message;
	}
	fEnded = true;
	fPort->Close();
}

status_t BLooper::_ThreadEntry(void* data)
{
	BLooper* looper = static_cast<BLooper*>(data);
	looper->_Loop();
	delete looper;
	return B_OK;
}
