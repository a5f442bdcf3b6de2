/*
 * Runs a thread that wakes at intervals, compares the job's atomic count with the one last shown
 * and passes a new one to the windows and the notification. Finish sets the flag under the lock,
 * wakes the thread and joins it. The owner touches the notification only after that join, so it
 * needs no lock.
 */
#include "JobProgress.h"

#include <Application.h>
#include <Message.h>

#include <chrono>
#include <cstdio>

static const char* const kApplication = "Tailwright";

JobProgress::JobProgress(int32 total)
	:
	fTotal(total),
	fDone(0),
	fFinished(false),
	fNotification(kApplication),
	fConnected(B_NO_INIT),
	fAsked(false),
	fThread(&JobProgress::_Run, this)
{
}

JobProgress::~JobProgress()
{
	Finish();
}

void JobProgress::_Run()
{
	using Clock = std::chrono::steady_clock;
	auto next = Clock::now() + std::chrono::microseconds(kDelay);
	// No count equals -1, so the first wake shows even 0 files done.
	int32 shown = -1;
	std::unique_lock<std::mutex> lock(fLock);
	while (!fEnded.wait_until(lock, next, [this] { return fFinished; })) {
		const int32 done = fDone.load(std::memory_order_relaxed);
		if (done != shown) {
			// Showing happens unlocked so that Finish can set its flag meanwhile. The wait tests
			// the flag before it sleeps, so a notify sent during the showing is not lost.
			lock.unlock();
			_Show(done);
			lock.lock();
			shown = done;
		}
		next = Clock::now() + std::chrono::microseconds(kInterval);
	}
}

void JobProgress::_Show(int32 done)
{
	if (be_app != nullptr) {
		BMessage progress(kMsgJobProgress);
		progress.AddInt32(kJobProgressDone, done);
		progress.AddInt32(kJobProgressTotal, fTotal);
		be_app->PostToWindows(progress);
	}
	_ShowNotification(done);
}

void JobProgress::_ShowNotification(int32 done)
{
	// Asked once: a desktop without the service is not asked again.
	if (!fAsked) {
		fAsked = true;
		fConnected = fNotification.Connect();
		fNotification.SetSummary("Correcting extensions");
		fNotification.SetResident(true);
	}
	if (fConnected != B_OK)
		return;
	char body[80];
	snprintf(body, sizeof(body), "%d of %d files", static_cast<int>(done),
		static_cast<int>(fTotal));
	fNotification.SetBody(body);
	// Multiplied in 64 bits, since 21474837 files times 100 no longer fit an int32; 1 of 3 gives
	// 33.
	fNotification.SetProgress(fTotal > 0 ? static_cast<int32>(int64(done) * 100 / fTotal) : 0);
	fNotification.Show();
}

uint32 JobProgress::Finish()
{
	// A second call, as from the destructor after Withdraw, finds no thread to join and posts
	// nothing.
	if (fThread.joinable()) {
		{
			std::lock_guard<std::mutex> lock(fLock);
			fFinished = true;
		}
		fEnded.notify_one();
		fThread.join();
		if (be_app != nullptr)
			be_app->PostToWindows(BMessage(kMsgJobProgress));
	}
	return fNotification.ID();
}

void JobProgress::Withdraw()
{
	Finish();
	fNotification.Close();
}
