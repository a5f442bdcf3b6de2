/*
 * Renames within a directory and fails with B_FILE_EXISTS when the new name is taken.
 * rename_once() tries the kernel's atomic refusal and falls back to locked_rename(), which looks
 * and renames under a DirectoryLock. Only when that reports the name as taken, and the names
 * differ just in case, does change_case() go through a passing name, using rename_once() for each
 * step.
 */
#include <NonReplacingRename.h>

#include <FileLock.h>
#include <SystemCalls.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Others hold the directory's lock only for a look and a rename.
static constexpr std::chrono::seconds kLockPatience(5);
static constexpr std::chrono::milliseconds kLockRetry(1);

// Locks the directory for as long as it lives.
class DirectoryLock {
public:
	// Opening "." anew gives the lock its own open file description; flock() would not keep apart
	// two users of a shared one.
	explicit DirectoryLock(int directoryFd)
		:
		fFd(sys::openat(directoryFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))
	{
		fStatus = fFd >= 0 ? _Take() : status_from_errno(errno);
	}

	~DirectoryLock()
	{
		if (fFd >= 0)
			sys::close(fFd);
	}

	status_t InitCheck() const { return fStatus; }

private:
	status_t _Take()
	{
		auto deadline = std::chrono::steady_clock::now() + kLockPatience;
		status_t status;
		// A busy or interrupted try is repeated about every millisecond for five seconds; other
		// errors end the wait at once.
		while ((status = try_exclusive_lock(fFd)) != B_OK) {
			if (status != B_BUSY && status != B_INTERRUPTED)
				return status;
			if (std::chrono::steady_clock::now() > deadline)
				return B_BUSY;
			std::this_thread::sleep_for(kLockRetry);
		}
		return B_OK;
	}

	int fFd;
	status_t fStatus;
};

static status_t locked_rename(int directoryFd, const char* from, const char* to)
{
	DirectoryLock lock(directoryFd);
	if (lock.InitCheck() != B_OK)
		return lock.InitCheck();
	struct stat status;
	// Links are not followed, so a dangling link also counts as a taken name.
	if (sys::fstatat(directoryFd, to, &status, AT_SYMLINK_NOFOLLOW) == 0)
		return B_FILE_EXISTS;
	if (errno != ENOENT)
		return status_from_errno(errno);
	if (sys::renameat(directoryFd, from, directoryFd, to) != 0)
		return status_from_errno(errno);
	return B_OK;
}

static status_t rename_once(int directoryFd, const char* from, const char* to)
{
	if (sys::renameat2(directoryFd, from, directoryFd, to, RENAME_NOREPLACE) == 0)
		return B_OK;
	// These two errors mean that the file system or kernel lacks the flag; others are real
	// answers.
	if (errno != EINVAL && errno != ENOSYS)
		return status_from_errno(errno);
	return locked_rename(directoryFd, from, to);
}

// The new name may be the file itself: it moves away first and comes back
// under the new name, or under its own when another file has that one.
static status_t change_case(int directoryFd, const char* from, const char* to)
{
	static std::atomic<unsigned> sCount{0};
	char passing[40];
	// The process ID keeps processes apart, the counter the threads within one.
	snprintf(passing, sizeof(passing), ".rename-%d-%u", static_cast<int>(getpid()), sCount++);
	status_t status = rename_once(directoryFd, from, passing);
	if (status != B_OK)
		return status;
	status = rename_once(directoryFd, passing, to);
	// The caller gets the status of the failed second step, not that of moving back.
	if (status != B_OK)
		rename_once(directoryFd, passing, from);
	return status;
}

status_t rename_without_replacing(int directoryFd, const char* from, const char* to)
{
	status_t status = rename_once(directoryFd, from, to);
	if (status == B_FILE_EXISTS && strcmp(from, to) != 0 && strcasecmp(from, to) == 0)
		status = change_case(directoryFd, from, to);
	return status;
}
