#include <FileLock.h>

#include <SystemCalls.h>

#include <cerrno>
#include <sys/file.h>

status_t try_exclusive_lock(int fd)
{
	if (sys::flock(fd, LOCK_EX | LOCK_NB) == 0)
		return B_OK;
	status_t status = status_from_errno(errno);
	// A lock that would have to wait for its holder is busy.
	return status == B_WOULD_BLOCK ? B_BUSY : status;
}
