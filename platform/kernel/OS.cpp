// Threads on pthreads, kept in one table under one mutex. A spawned thread
// is a detached pthread that waits on its record until resumed; its end is
// recorded there too, which is what wait_for_thread waits for. Threads the
// platform did not start are adopted on first sight and marked ended when
// they exit, by a thread-local guard.

#include <OS.h>

#include <pthread.h>
#include <time.h>

#include <cerrno>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace {

enum class ThreadState { Suspended, Running, Ended };

struct ThreadRecord {
	thread_id id;
	std::string name;
	thread_func function;
	void* data;
	ThreadState state;
	status_t exitValue;
	std::condition_variable changed;  // state changes, under the table's mutex
};

typedef std::shared_ptr<ThreadRecord> RecordPointer;

struct ThreadTable {
	std::mutex lock;
	std::map<thread_id, RecordPointer> threads;
	thread_id nextId = 1;
};

// Never destroyed: threads may still ask for their id while the process exits.
ThreadTable& threads()
{
	static ThreadTable* table = new ThreadTable;
	return *table;
}

thread_local thread_id sCurrentThread = 0;

// Called with the table locked.
RecordPointer add_record(const char* name, ThreadState state)
{
	ThreadTable& table = threads();
	RecordPointer record = std::make_shared<ThreadRecord>();
	record->id = table.nextId++;
	record->name = name != nullptr ? name : "";
	record->function = nullptr;
	record->data = nullptr;
	record->state = state;
	record->exitValue = B_OK;
	table.threads[record->id] = record;
	return record;
}

// Called with the table locked.
RecordPointer find_record(thread_id thread)
{
	ThreadTable& table = threads();
	auto found = table.threads.find(thread);
	return found != table.threads.end() ? found->second : RecordPointer();
}

void mark_ended(ThreadRecord& record, status_t exitValue)
{
	std::lock_guard<std::mutex> guard(threads().lock);
	record.state = ThreadState::Ended;
	record.exitValue = exitValue;
	record.changed.notify_all();
}

// Marks an adopted thread ended when it exits.
struct AdoptedThreadGuard {
	RecordPointer record;
	~AdoptedThreadGuard()
	{
		if (record)
			mark_ended(*record, B_OK);
	}
};

thread_id adopt_calling_thread()
{
	char name[64] = "";
	pthread_getname_np(pthread_self(), name, sizeof(name));
	static thread_local AdoptedThreadGuard guard;
	{
		std::lock_guard<std::mutex> lock(threads().lock);
		guard.record = add_record(name, ThreadState::Running);
	}
	sCurrentThread = guard.record->id;
	return sCurrentThread;
}

// Linux keeps at most 15 bytes of a thread's name.
void set_system_name(pthread_t thread, const std::string& name)
{
	pthread_setname_np(thread, name.substr(0, 15).c_str());
}

void* thread_start(void* argument)
{
	RecordPointer record = *static_cast<RecordPointer*>(argument);
	delete static_cast<RecordPointer*>(argument);
	sCurrentThread = record->id;
	// Named by itself: naming another thread takes a file in /proc.
	set_system_name(pthread_self(), record->name);
	{
		std::unique_lock<std::mutex> lock(threads().lock);
		record->changed.wait(lock, [&] { return record->state != ThreadState::Suspended; });
	}
	mark_ended(*record, record->function(record->data));
	return nullptr;
}

}  // namespace

thread_id spawn_thread(thread_func function, const char* name, int32, void* data)
{
	if (function == nullptr)
		return B_BAD_VALUE;
	ThreadTable& table = threads();
	std::lock_guard<std::mutex> lock(table.lock);
	RecordPointer record = add_record(name, ThreadState::Suspended);
	record->function = function;
	record->data = data;

	pthread_attr_t attributes;
	pthread_attr_init(&attributes);
	pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
	pthread_t thread;
	RecordPointer* argument = new RecordPointer(record);
	int error = pthread_create(&thread, &attributes, thread_start, argument);
	pthread_attr_destroy(&attributes);
	if (error != 0) {
		delete argument;
		table.threads.erase(record->id);
		return status_from_errno(error);
	}
	return record->id;
}

status_t resume_thread(thread_id thread)
{
	std::lock_guard<std::mutex> lock(threads().lock);
	RecordPointer record = find_record(thread);
	if (!record)
		return B_BAD_THREAD_ID;
	if (record->state != ThreadState::Suspended)
		return B_BAD_THREAD_STATE;
	record->state = ThreadState::Running;
	record->changed.notify_all();
	return B_OK;
}

status_t wait_for_thread(thread_id thread, status_t* exitValue)
{
	if (thread == find_thread(nullptr))
		return B_NOT_ALLOWED;
	std::unique_lock<std::mutex> lock(threads().lock);
	RecordPointer record = find_record(thread);
	if (!record)
		return B_BAD_THREAD_ID;
	if (record->state == ThreadState::Suspended) {
		record->state = ThreadState::Running;
		record->changed.notify_all();
	}
	record->changed.wait(lock, [&] { return record->state == ThreadState::Ended; });
	if (exitValue != nullptr)
		*exitValue = record->exitValue;
	return B_OK;
}

thread_id find_thread(const char* name)
{
	if (name == nullptr)
		return sCurrentThread != 0 ? sCurrentThread : adopt_calling_thread();
	std::lock_guard<std::mutex> lock(threads().lock);
	for (const auto& [id, record] : threads().threads) {
		if (record->state != ThreadState::Ended && record->name == name)
			return id;
	}
	return B_NAME_NOT_FOUND;
}

status_t snooze(bigtime_t microseconds)
{
	if (microseconds < 0)
		return B_BAD_VALUE;
	timespec remaining = {
		static_cast<time_t>(microseconds / 1000000),
		static_cast<long>(microseconds % 1000000) * 1000
	};
	// A signal cuts the sleep short; sleep on for what is left.
	while (nanosleep(&remaining, &remaining) != 0) {
		if (errno != EINTR)
			return status_from_errno(errno);
	}
	return B_OK;
}

bigtime_t system_time()
{
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return static_cast<bigtime_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}
