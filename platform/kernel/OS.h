// Threads of the kernel kit, on pthreads.
//
// Every thread has an id: those spawned here get theirs at spawn_thread,
// any other thread (main, or one started by a library) on its first
// find_thread(nullptr). An ended thread's record is kept, so a late
// wait_for_thread still returns at once with its exit value. Priorities are
// accepted and not applied: Linux gives ordinary processes one scheduling
// class, so every thread runs at the same one.
#pragma once

#include <SupportDefs.h>

typedef int32 thread_id;
typedef int32 team_id;  // a process id
typedef status_t (*thread_func)(void* data);

constexpr int32 B_LOW_PRIORITY = 5;
constexpr int32 B_NORMAL_PRIORITY = 10;
constexpr int32 B_DISPLAY_PRIORITY = 15;

// A new thread, suspended until resume_thread().
thread_id spawn_thread(thread_func function, const char* name, int32 priority, void* data);
status_t resume_thread(thread_id thread);
// Returns once the thread has ended; at once when it has ended already. A
// suspended thread is resumed first, else the wait could never end.
// Waiting for the calling thread itself gives B_NOT_ALLOWED.
status_t wait_for_thread(thread_id thread, status_t* exitValue);
// Null name: the calling thread. Otherwise a live thread of that name, or
// B_NAME_NOT_FOUND.
thread_id find_thread(const char* name);
status_t snooze(bigtime_t microseconds);
bigtime_t system_time();
