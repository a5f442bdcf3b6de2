// Threads of the kernel kit, on pthreads.
#pragma once

#include <SupportDefs.h>

typedef int32 thread_id;
typedef status_t (*thread_func)(void* data);

constexpr int32 B_LOW_PRIORITY = 5;
constexpr int32 B_NORMAL_PRIORITY = 10;
constexpr int32 B_DISPLAY_PRIORITY = 15;

// A new thread, suspended until resume_thread().
thread_id spawn_thread(thread_func function, const char* name, int32 priority, void* data);
status_t resume_thread(thread_id thread);
// Returns once the thread has ended; at once when it has ended already.
status_t wait_for_thread(thread_id thread, status_t* exitValue);
thread_id find_thread(const char* name);  // null name: the calling thread
status_t snooze(bigtime_t microseconds);
bigtime_t system_time();
