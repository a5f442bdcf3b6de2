#include <FileLock.h>

#include <SystemCalls.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

status_t try_exclusive_lock(int fd)
{
	if (sys::flock(fd, LOCK_EX | LOCK_NB) == 0)
		return B_OK;
	status_t status = status_from_errno(errno);
	// A lock that would have to wait for its holder is busy.
	return status == B_WOULD_BLOCK ? B_BUSY : status;
}

static struct flock byte_at(off_t offset, short type)
{
	struct flock lock = {};
	lock.l_type = type;
	lock.l_whence = SEEK_SET;
	lock.l_start = offset;
	lock.l_len = 1;
	// An opening's lock has no process: the kernel wants 0 here.
	lock.l_pid = 0;
	return lock;
}

status_t try_byte_lock(int fd, off_t offset)
{
	struct flock lock = byte_at(offset, F_WRLCK);
	if (sys::fcntl_lock(fd, F_OFD_SETLK, &lock) == 0)
		return B_OK;
	status_t status = status_from_errno(errno);
	// Held by another opening; the kernel says so either way.
	return status == B_WOULD_BLOCK || status == B_PERMISSION_DENIED ? B_BUSY : status;
}

status_t unlock_byte(int fd, off_t offset)
{
	struct flock lock = byte_at(offset, F_UNLCK);
	return sys::fcntl_lock(fd, F_OFD_SETLK, &lock) == 0 ? B_OK : status_from_errno(errno);
}

status_t byte_lock_held(int fd, off_t offset, bool* held)
{
	struct flock lock = byte_at(offset, F_WRLCK);
	if (sys::fcntl_lock(fd, F_OFD_GETLK, &lock) != 0)
		return status_from_errno(errno);
	*held = lock.l_type != F_UNLCK;
	return B_OK;
}
