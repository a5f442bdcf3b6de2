/*
 * Keeps one armed fault for each kind of system call and tells the wrappers when to fail. Faults
 * come from TAILWRIGHT_FAULTS while statics are initialised, or later from InjectFault();
 * take_fault() then uses them up call by call. sLock guards the table, and sArmedCount holds the
 * number of armed entries, so that a call with nothing armed never takes the lock.
 */
#include "FaultTable.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>

namespace sys {

namespace {

// An error of 0 means disarmed; skip counts the calls still let through first.
struct Fault {
	int error = 0;
	int skip = 0;
	int times = 0;  // kEveryCall: until disarmed
};

constexpr int kCallCount = static_cast<int>(Call::Count);

// The names TAILWRIGHT_FAULTS knows the calls by, in the order of Call.
constexpr const char* kCallNames[] = {
	"open", "openat", "close", "dup", "read", "pread", "write", "fstat", "fstatat", "statx",
	"renameat", "renameat2", "linkat", "unlinkat", "mkdir", "readlink",
	"realpath", "getcwd", "fgetxattr", "fsetxattr", "fremovexattr", "getpwuid_r",
	"flock", "fsync", "ftruncate", "fcntl", "access", "posix_spawn", "posix_spawnp", "waitpid",
	"socket", "bind", "listen", "accept4", "connect", "shutdown", "send", "recv", "sendmsg",
	"recvmsg", "getsockopt", "setsockopt", "poll", "eventfd", "socketpair", "fdopendir",
	"readdir",
};
// This catches a missing name but not a swapped one: the index of a name is cast straight to Call.
static_assert(std::size(kCallNames) == kCallCount, "a name for every call");

std::atomic<int> sArmedCount{0};
std::mutex sLock;
Fault sFaults[kCallCount];

int call_from_name(const std::string& name)
{
	for (int i = 0; i < kCallCount; i++) {
		if (name == kCallNames[i])
			return i;
	}
	return -1;
}

// Takes a symbolic name or a positive decimal number, so "EIO" and "5" both give 5 on Linux; 0
// stands for neither.
int errno_from_name(const std::string& name)
{
	for (int error = 1; error < 4096; error++) {
		const char* known = strerrorname_np(error);
		if (known != nullptr && name == known)
			return error;
	}
	char* end = nullptr;
	long number = strtol(name.c_str(), &end, 10);
	return (!name.empty() && *end == '\0' && number > 0) ? static_cast<int>(number) : 0;
}

// One "call=ERRNO[:skip][*]" item; false when it cannot be understood.
bool arm_from_text(const std::string& item)
{
	size_t equals = item.find('=');
	if (equals == std::string::npos)
		return false;
	std::string value = item.substr(equals + 1);
	int times = 1;
	// The "*" ends the item, so it goes before the value is split: "EIO:2*" leaves "EIO:2", then
	// skip 2 and error EIO.
	if (!value.empty() && value.back() == '*') {
		times = kEveryCall;
		value.pop_back();
	}
	int skip = 0;
	size_t colon = value.find(':');
	if (colon != std::string::npos) {
		skip = atoi(value.c_str() + colon + 1);
		value.resize(colon);
	}
	int call = call_from_name(item.substr(0, equals));
	int error = errno_from_name(value);
	if (call < 0 || error == 0 || skip < 0)
		return false;
	InjectFault(static_cast<Call>(call), error, skip, times);
	return true;
}

// Read once, when the platform is loaded.
struct FaultsFromEnvironment {
	FaultsFromEnvironment()
	{
		const char* text = getenv("TAILWRIGHT_FAULTS");
		if (text == nullptr)
			return;
		std::string list(text);
		size_t start = 0;
		while (start <= list.size()) {
			size_t comma = list.find(',', start);
			if (comma == std::string::npos)
				comma = list.size();
			std::string item = list.substr(start, comma - start);
			// A misspelt fault must not let a test pass silently.
			if (!item.empty() && !arm_from_text(item))
				fprintf(stderr, "TAILWRIGHT_FAULTS: cannot understand \"%s\"\n", item.c_str());
			start = comma + 1;
		}
	}
} sFaultsFromEnvironment;

}  // namespace

void InjectFault(Call call, int error, int skip, int times)
{
	std::lock_guard<std::mutex> lock(sLock);
	Fault& fault = sFaults[static_cast<int>(call)];
	if (times == 0 || times < kEveryCall)
		error = 0;
	// The count moves only when the entry changes state: arming a free one gives 1 - 0 = 1,
	// re-arming an armed one 1 - 1 = 0, disarming it 0 - 1 = -1.
	int change = (error != 0) - (fault.error != 0);
	fault.error = error;
	fault.skip = error != 0 ? skip : 0;
	fault.times = error != 0 ? times : 0;
	sArmedCount.fetch_add(change, std::memory_order_relaxed);
}

void ClearFaults()
{
	std::lock_guard<std::mutex> lock(sLock);
	for (Fault& fault : sFaults)
		fault = Fault();
	sArmedCount.store(0, std::memory_order_relaxed);
}

int take_fault(Call call)
{
	if (sArmedCount.load(std::memory_order_relaxed) == 0)
		return 0;
	std::lock_guard<std::mutex> lock(sLock);
	Fault& fault = sFaults[static_cast<int>(call)];
	if (fault.error == 0)
		return 0;
	if (fault.skip > 0) {
		fault.skip--;
		return 0;
	}
	int error = fault.error;
	// With skip 1 and times 1, the first call passes, the second fails and frees the entry, and
	// the third passes.
	if (fault.times != kEveryCall && --fault.times == 0) {
		fault = Fault();
		sArmedCount.fetch_sub(1, std::memory_order_relaxed);
	}
	return error;
}

}  // namespace sys
