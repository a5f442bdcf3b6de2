// Threads, ports and loopers: order, threads, copies, full queues and quitting.
#include "Watchdog.h"

#include <AppDefs.h>
#include <Looper.h>
#include <Message.h>
#include <OS.h>
#include <Port.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Shorter than the 30 and 60 seconds given to the watchdogs, so that a missed event first fails
// the assertion that waited for it.
const auto kPatience = 10s;

// What loopers saw, kept outside them since they delete themselves.
struct Journal {
	// Guards the fields below. The three vectors grow together, so one index describes the same
	// message in each of them.
	std::mutex lock;
	std::condition_variable changed;
	std::vector<BMessage> messages;
	std::vector<thread_id> threads;
	std::vector<bool> locked;
	bool destroyed = false;

	void Record(const BMessage& message, bool wasLocked)
	{
		std::lock_guard<std::mutex> guard(lock);
		messages.push_back(message);
		// Record runs on the dispatching thread, so this is the id of the thread that handled the
		// message.
		threads.push_back(find_thread(nullptr));
		locked.push_back(wasLocked);
		changed.notify_all();
	}

	size_t Count()
	{
		std::lock_guard<std::mutex> guard(lock);
		return messages.size();
	}

	bool WaitForCount(size_t count)
	{
		std::unique_lock<std::mutex> guard(lock);
		// The predicate is checked before sleeping and after each wakeup, so a count reached
		// earlier returns at once. False means that the time ran out.
		return changed.wait_for(guard, kPatience, [&] { return messages.size() >= count; });
	}
};

// A gate that handlers wait at until the test opens it.
struct Gate {
	// Once open, a gate stays open: later calls of Wait return true without sleeping.
	std::mutex lock;
	std::condition_variable opened;
	bool open = false;

	void Open()
	{
		std::lock_guard<std::mutex> guard(lock);
		open = true;
		opened.notify_all();
	}

	bool Wait()
	{
		std::unique_lock<std::mutex> guard(lock);
		return opened.wait_for(guard, kPatience, [&] { return open; });
	}
};

// Reports each message it receives, and its own destruction, to a Journal that must outlive it, as
// must the gate. Create it with new, since quitting deletes it. The capacity bounds its queue, the
// delay in microseconds slows each message, and the gate holds the handler back until the test has
// set the scene.
class RecordingLooper : public BLooper {
public:
	RecordingLooper(Journal* journal, int32 capacity = 200, bigtime_t delay = 0,
		Gate* gate = nullptr, bool agreeToQuit = true)
		:
		BLooper("recorder", B_NORMAL_PRIORITY, capacity),
		fJournal(journal),
		fDelay(delay),
		fGate(gate),
		fAgreeToQuit(agreeToQuit)
	{
	}

	~RecordingLooper() override
	{
		// The journal is the only way to see the deletion, as the looper's pointer is no longer
		// valid by then.
		std::lock_guard<std::mutex> guard(fJournal->lock);
		fJournal->destroyed = true;
		fJournal->changed.notify_all();
	}

	void MessageReceived(BMessage* message) override
	{
		// Waiting comes before recording, so nothing reaches the journal while the gate is closed.
		// If the gate does not open within kPatience, the handler goes on anyway.
		if (fGate != nullptr)
			fGate->Wait();
		if (fDelay > 0)
			snooze(fDelay);
		fJournal->Record(*message, IsLocked());
	}

	// The answer to B_QUIT_REQUESTED: false keeps the looper running until Quit is called.
	bool QuitRequested() override { return fAgreeToQuit; }

private:
	Journal* fJournal;
	bigtime_t fDelay;
	Gate* fGate;
	bool fAgreeToQuit;
};

int32 IndexOf(const BMessage& message, const char* name = "index")
{
	// Stays -1 when the field is missing, which matches no posted index, as those start at 0.
	int32 index = -1;
	message.FindInt32(name, &index);
	return index;
}

status_t EndAfterAWhile(void* data)
{
	snooze(20000);
	// The exit value travels in the pointer itself, so there is no memory to keep alive or free.
	return static_cast<status_t>(reinterpret_cast<intptr_t>(data));
}

}  // namespace

TEST(Thread, SpawnedThreadWaitsForResume)
{
	Watchdog watchdog(30s, "SpawnedThreadWaitsForResume");
	// Static because a lambda that captures nothing is needed to convert to thread_func. The
	// assignment below resets it when the test is repeated in one process.
	static std::atomic<bool> ran;
	ran = false;
	thread_func body = [](void*) -> status_t {
		ran = true;
		return 42;
	};
	thread_id thread = spawn_thread(body, "suspended", B_NORMAL_PRIORITY, nullptr);
	ASSERT_GT(thread, 0);
	// Gives a thread that started too early 50 ms to show itself.
	snooze(50000);
	EXPECT_FALSE(ran);
	EXPECT_EQ(resume_thread(thread), B_OK);
	// The first resume ended the suspension, so a second one is refused whether the thread still
	// runs or has already ended.
	EXPECT_EQ(resume_thread(thread), B_BAD_THREAD_STATE);
	status_t exitValue = 0;
	EXPECT_EQ(wait_for_thread(thread, &exitValue), B_OK);
	EXPECT_TRUE(ran);
	EXPECT_EQ(exitValue, 42);
}

TEST(Thread, WaitAfterTheEndReturnsAtOnceWithTheExitValue)
{
	Watchdog watchdog(30s, "WaitAfterTheEnd");
	thread_id thread = spawn_thread(EndAfterAWhile, "short", B_NORMAL_PRIORITY,
		reinterpret_cast<void*>(intptr_t(7)));
	ASSERT_GT(thread, 0);
	resume_thread(thread);
	status_t first = 0;
	ASSERT_EQ(wait_for_thread(thread, &first), B_OK);
	// The first wait has seen the thread end, so only the second is timed. It must find the kept
	// exit value and not block.
	bigtime_t start = system_time();
	status_t second = 0;
	EXPECT_EQ(wait_for_thread(thread, &second), B_OK);
	EXPECT_LT(system_time() - start, 100000);
	EXPECT_EQ(first, 7);
	EXPECT_EQ(second, 7);
}

TEST(Thread, WaitingForASuspendedThreadResumesIt)
{
	Watchdog watchdog(30s, "WaitingForASuspendedThread");
	thread_id thread = spawn_thread(EndAfterAWhile, "never resumed", B_NORMAL_PRIORITY,
		reinterpret_cast<void*>(intptr_t(3)));
	status_t exitValue = 0;
	// There is no resume_thread before this on purpose: the wait itself has to start the thread,
	// or it would never return.
	EXPECT_EQ(wait_for_thread(thread, &exitValue), B_OK);
	EXPECT_EQ(exitValue, 3);
}

TEST(Thread, UnknownAndImpossibleRequestsAreRefused)
{
	const thread_id unknown = 0x7ffffff0;
	status_t exitValue;
	EXPECT_EQ(resume_thread(unknown), B_BAD_THREAD_ID);
	EXPECT_EQ(wait_for_thread(unknown, &exitValue), B_BAD_THREAD_ID);
	// A thread waiting for its own end would never wake, so the request is refused.
	EXPECT_EQ(wait_for_thread(find_thread(nullptr), &exitValue), B_NOT_ALLOWED);
	EXPECT_EQ(spawn_thread(nullptr, "nothing", B_NORMAL_PRIORITY, nullptr), B_BAD_VALUE);
	EXPECT_EQ(find_thread("no thread has this name"), B_NAME_NOT_FOUND);
	EXPECT_EQ(snooze(-1), B_BAD_VALUE);
}

TEST(Thread, EveryThreadHasItsOwnId)
{
	Watchdog watchdog(30s, "EveryThreadHasItsOwnId");
	thread_id self = find_thread(nullptr);
	EXPECT_GT(self, 0);
	EXPECT_EQ(find_thread(nullptr), self);

	static std::atomic<thread_id> seenInside;
	static Gate gate;
	thread_func body = [](void*) -> status_t {
		seenInside = find_thread(nullptr);
		// Keeps the worker alive while the test looks it up by name; after its end the same lookup
		// must fail.
		gate.Wait();
		return B_OK;
	};
	thread_id spawned = spawn_thread(body, "named worker", B_NORMAL_PRIORITY, nullptr);
	resume_thread(spawned);
	EXPECT_EQ(find_thread("named worker"), spawned);
	gate.Open();
	status_t exitValue;
	wait_for_thread(spawned, &exitValue);
	EXPECT_EQ(seenInside, spawned);
	EXPECT_EQ(find_thread("named worker"), B_NAME_NOT_FOUND);

	// A thread the platform did not start gets an id too, and its end is seen.
	thread_id foreign = 0;
	std::thread other([&] { foreign = find_thread(nullptr); });
	other.join();
	EXPECT_GT(foreign, 0);
	EXPECT_NE(foreign, self);
	EXPECT_NE(foreign, spawned);
	// The thread was joined above, so its id must still be known after its end, and the wait must
	// not hang.
	EXPECT_EQ(wait_for_thread(foreign, &exitValue), B_OK);
}

TEST(Thread, SystemTimeAdvancesWithSnooze)
{
	bigtime_t start = system_time();
	EXPECT_EQ(snooze(20000), B_OK);
	EXPECT_GE(system_time() - start, 20000);
}

TEST(Port, WriteToAFullPortWaitsForRoom)
{
	Watchdog watchdog(30s, "WriteToAFullPortWaitsForRoom");
	Port port(2);
	ASSERT_EQ(port.Write(new BMessage('one ')), B_OK);
	ASSERT_EQ(port.Write(new BMessage('two ')), B_OK);
	std::atomic<bool> written = false;
	std::thread writer([&] {
		// With both places taken this write has to block. The flag set after it shows when it got
		// through.
		EXPECT_EQ(port.Write(new BMessage('thre')), B_OK);
		written = true;
	});
	snooze(50000);
	EXPECT_FALSE(written);
	EXPECT_EQ(port.CountMessages(), 2);
	BMessage* message = nullptr;
	ASSERT_EQ(port.Read(&message), B_OK);
	EXPECT_EQ(message->what, uint32('one '));
	delete message;
	writer.join();
	EXPECT_TRUE(written);
	// One message was read and the waiting one took its place: 2 - 1 + 1 = 2. Read handed the
	// first message to the test, which deleted it.
	EXPECT_EQ(port.CountMessages(), 2);
	// A writer that must not wait goes over the capacity instead.
	EXPECT_EQ(port.Write(new BMessage('four'), false), B_OK);
	EXPECT_EQ(port.CountMessages(), 3);
}

TEST(Port, CloseWakesWaitersAndRefusesMore)
{
	Watchdog watchdog(30s, "CloseWakesWaiters");
	Port port(1);
	// Plain and not atomic: the reader writes it, and the test looks at it only after join.
	status_t readStatus = B_OK;
	std::thread reader([&] {
		BMessage* message = nullptr;
		readStatus = port.Read(&message);
	});
	snooze(20000);
	port.Close();
	reader.join();
	EXPECT_EQ(readStatus, B_BAD_PORT_ID);
	EXPECT_EQ(port.Write(new BMessage('late')), B_BAD_PORT_ID);
}

TEST(Looper, DispatchesInPostingOrderOnItsOwnThread)
{
	Watchdog watchdog(30s, "DispatchesInPostingOrder");
	Journal journal;
	RecordingLooper* looper = new RecordingLooper(&journal);
	thread_id thread = looper->Run();
	ASSERT_GT(thread, 0);
	EXPECT_EQ(looper->Thread(), thread);
	// A looper can be started only once.
	EXPECT_EQ(looper->Run(), B_NOT_ALLOWED);
	const int32 count = 100;
	for (int32 index = 0; index < count; index++) {
		BMessage message('numb');
		message.AddInt32("index", index);
		ASSERT_EQ(looper->PostMessage(&message), B_OK);
	}
	ASSERT_TRUE(journal.WaitForCount(count));
	// Queued behind all the numbered messages. The looper deletes itself on quitting, so its
	// pointer must not be used from here on.
	looper->PostMessage(B_QUIT_REQUESTED);
	status_t exitValue;
	wait_for_thread(thread, &exitValue);

	// The looper's thread has ended, so the journal can be read without its lock.
	ASSERT_EQ(journal.messages.size(), size_t(count));
	for (int32 index = 0; index < count; index++) {
		EXPECT_EQ(IndexOf(journal.messages[index]), index);
		EXPECT_EQ(journal.threads[index], thread);
		EXPECT_TRUE(journal.locked[index]) << "dispatched without the lock";
	}
	EXPECT_NE(thread, find_thread(nullptr));
}

TEST(Looper, PostMessageQueuesACopy)
{
	Watchdog watchdog(30s, "PostMessageQueuesACopy");
	Journal journal;
	Gate gate;
	// The closed gate stops the handler before it records, so the original is changed and deleted
	// while the posted message is still waiting. A queue that kept the caller's object would show
	// the later text or read freed memory.
	RecordingLooper* looper = new RecordingLooper(&journal, 200, 0, &gate);
	thread_id thread = looper->Run();
	BMessage* mine = new BMessage('copy');
	mine->AddString("text", "as posted");
	looper->PostMessage(mine);
	mine->what = 'chgd';
	mine->MakeEmpty();
	mine->AddString("text", "changed after posting");
	delete mine;
	gate.Open();
	ASSERT_TRUE(journal.WaitForCount(1));
	looper->PostMessage(B_QUIT_REQUESTED);
	status_t exitValue;
	wait_for_thread(thread, &exitValue);

	const char* text = nullptr;
	EXPECT_EQ(journal.messages[0].what, uint32('copy'));
	ASSERT_EQ(journal.messages[0].FindString("text", &text), B_OK);
	EXPECT_STREQ(text, "as posted");
}

TEST(Looper, FullQueueLosesNothingAcrossThreads)
{
	Watchdog watchdog(60s, "FullQueueLosesNothing");
	Journal journal;
	// Room for two messages and 20 microseconds for each one keep the queue full, so the four
	// posters have to wait for space rather than get an error.
	RecordingLooper* looper = new RecordingLooper(&journal, 2, 20);
	thread_id thread = looper->Run();
	const int32 senders = 4;
	const int32 perSender = 250;
	std::vector<std::thread> posters;
	for (int32 sender = 0; sender < senders; sender++) {
		// Copies sender, which the loop goes on changing, along with the looper pointer.
		posters.emplace_back([=] {
			for (int32 sequence = 0; sequence < perSender; sequence++) {
				BMessage message('post');
				message.AddInt32("sender", sender);
				message.AddInt32("index", sequence);
				EXPECT_EQ(looper->PostMessage(&message), B_OK);
			}
		});
	}
	for (std::thread& poster : posters)
		poster.join();
	// Posted after every poster has ended, so the quit request stands behind all 4 * 250 = 1000
	// messages.
	looper->PostMessage(B_QUIT_REQUESTED);
	status_t exitValue;
	wait_for_thread(thread, &exitValue);

	ASSERT_EQ(journal.messages.size(), size_t(senders * perSender));
	// The next index expected from each sender, starting at 0. Senders may interleave freely, but
	// each one's own order must hold: if sender 2's message 1 were lost, its message 2 would meet
	// an expected 1 and fail.
	std::map<int32, int32> next;
	for (const BMessage& message : journal.messages) {
		int32 sender = IndexOf(message, "sender");
		EXPECT_EQ(IndexOf(message), next[sender]) << "sender " << sender;
		next[sender] = IndexOf(message) + 1;
	}
	EXPECT_TRUE(journal.destroyed);
}

TEST(Looper, QuitRequestEndsAfterEveryEarlierMessageAndDeletesTheLooper)
{
	Watchdog watchdog(30s, "QuitRequestEndsAfterEveryEarlierMessage");
	Journal journal;
	Gate gate;
	RecordingLooper* looper = new RecordingLooper(&journal, 200, 1000, &gate);
	thread_id thread = looper->Run();
	const int32 count = 20;
	for (int32 index = 0; index < count; index++) {
		BMessage message('job ');
		message.AddInt32("index", index);
		looper->PostMessage(&message);
	}
	looper->PostMessage(B_QUIT_REQUESTED);
	// Still accepted, because the gate holds the looper at the first job and it has not reached
	// the quit request. That also keeps the pointer valid for this call. The message must never be
	// dispatched, as it stands behind the request.
	EXPECT_EQ(looper->PostMessage('late'), B_OK);
	gate.Open();
	status_t exitValue;
	EXPECT_EQ(wait_for_thread(thread, &exitValue), B_OK);

	EXPECT_EQ(journal.messages.size(), size_t(count));
	EXPECT_TRUE(journal.destroyed);
	for (const BMessage& message : journal.messages)
		EXPECT_NE(message.what, uint32('late'));
}

TEST(Looper, QuitWithAnIdleLooperReturnsAtOnce)
{
	Watchdog watchdog(30s, "QuitWithAnIdleLooper");
	Journal journal;
	RecordingLooper* looper = new RecordingLooper(&journal);
	thread_id thread = looper->Run();
	// Lets the looper reach its wait on the empty queue, so that the post has to wake it.
	snooze(20000);
	bigtime_t start = system_time();
	looper->PostMessage(B_QUIT_REQUESTED);
	status_t exitValue;
	EXPECT_EQ(wait_for_thread(thread, &exitValue), B_OK);
	EXPECT_LT(system_time() - start, 500000);
	EXPECT_TRUE(journal.destroyed);
	// The quit request goes to QuitRequested and never shows up in MessageReceived.
	EXPECT_EQ(journal.messages.size(), 0u);
}

TEST(Looper, RefusedQuitRequestKeepsItRunningUntilQuit)
{
	Watchdog watchdog(30s, "RefusedQuitRequest");
	Journal journal;
	RecordingLooper* looper = new RecordingLooper(&journal, 200, 0, nullptr, false);
	thread_id thread = looper->Run();
	looper->PostMessage(B_QUIT_REQUESTED);
	looper->PostMessage('aftr');
	// This message stands behind the refused request, so its arrival proves that the loop went on.
	ASSERT_TRUE(journal.WaitForCount(1));
	EXPECT_EQ(journal.messages[0].what, uint32('aftr'));
	EXPECT_FALSE(journal.destroyed);
	EXPECT_TRUE(looper->IsRunning());

	// Quit from another thread, holding the lock, ends it and waits for the end.
	looper->Lock();
	// Returns only when the looper is gone, so destroyed can be checked at once and the wait below
	// has nothing left to wait for.
	looper->Quit();
	EXPECT_TRUE(journal.destroyed);
	status_t exitValue;
	bigtime_t start = system_time();
	EXPECT_EQ(wait_for_thread(thread, &exitValue), B_OK);
	EXPECT_LT(system_time() - start, 100000);
}

TEST(Looper, LockIsRecursiveAndKeepsDispatchWaiting)
{
	Watchdog watchdog(30s, "LockIsRecursive");
	Journal journal;
	RecordingLooper* looper = new RecordingLooper(&journal);
	thread_id thread = looper->Run();
	EXPECT_FALSE(looper->IsLocked());
	ASSERT_TRUE(looper->Lock());
	ASSERT_TRUE(looper->Lock());
	looper->PostMessage('wait');
	// Two locks minus one unlock leave one, so this thread still holds the looper and the posted
	// message must stay undispatched.
	looper->Unlock();
	EXPECT_TRUE(looper->IsLocked());
	snooze(50000);
	// Goes through Count, which takes the journal's lock, because the looper's thread is still
	// running.
	EXPECT_EQ(journal.Count(), 0u) << "dispatched while another thread held the lock";
	looper->Unlock();
	// The looper's thread may take the lock at this moment to dispatch, so false is right only
	// because IsLocked answers for the calling thread.
	EXPECT_FALSE(looper->IsLocked());
	ASSERT_TRUE(journal.WaitForCount(1));
	looper->PostMessage(B_QUIT_REQUESTED);
	status_t exitValue;
	wait_for_thread(thread, &exitValue);
}

TEST(Looper, NeverRunLooperIsDeletedByQuit)
{
	Journal journal;
	RecordingLooper* looper = new RecordingLooper(&journal);
	EXPECT_FALSE(looper->IsRunning());
	// No thread was started that could delete the looper, so Quit has to do it before it returns.
	looper->Quit();
	EXPECT_TRUE(journal.destroyed);
}
