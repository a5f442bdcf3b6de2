// JobProgress: how far a job from the desktop has come, shown while it
// runs. Once the job has run for kDelay, and then at most every kInterval
// while files get done, it changes a progress notification on the desktop
// (the "value" hint) and, where the job runs in the application, tells its
// windows the count (kMsgJobProgress), which twWin shows in its drop box.
// A thread of its own shows it, so that the count shows also while a
// single file takes long, and the job's thread only counts. The
// notification library is loaded only by a job that lasts that long.
//
// Threading: FileDone() on the job's thread; the others on the thread that
// made the object.
#pragma once

#include <DesktopNotification.h>
#include <OS.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

enum {
	// To the application's windows: "done" and "total", int32, while the
	// job runs; neither once it has ended.
	kMsgJobProgress = 'jprg',
};

inline constexpr const char* kJobProgressDone = "done";
inline constexpr const char* kJobProgressTotal = "total";

class JobProgress {
public:
	static constexpr bigtime_t kDelay = 1000000;
	static constexpr bigtime_t kInterval = 250000;

	// A job of `total` files begins.
	explicit JobProgress(int32 total);
	~JobProgress();

	void FileDone() { fDone.fetch_add(1, std::memory_order_relaxed); }
	// The job has ended: nothing more is shown, and the windows hear so.
	// The progress notification, which the job's own is to take the place
	// of, stays; its id, or 0 when none was shown.
	uint32 Finish();
	// Takes the progress notification away, where nothing replaces it.
	void Withdraw();

private:
	void _Run();
	void _Show(int32 done);
	void _ShowNotification(int32 done);

	const int32 fTotal;
	std::atomic<int32> fDone;
	std::mutex fLock;
	std::condition_variable fEnded;
	bool fFinished;  // under fLock
	// Used by the thread until it is joined, then by the owner's.
	DesktopNotification fNotification;
	status_t fConnected;
	bool fAsked;
	std::thread fThread;
};
