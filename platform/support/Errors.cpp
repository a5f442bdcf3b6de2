/*
 * Translates Linux errno values into the platform's status codes. Several errnos can share one
 * code, so the original number cannot always be recovered.
 */
#include <Errors.h>

#include <cerrno>

status_t status_from_errno(int error)
{
	switch (error) {
		case 0: return B_OK;
		case EEXIST: return B_FILE_EXISTS;
		case ENOENT: return B_ENTRY_NOT_FOUND;
		case EACCES: return B_PERMISSION_DENIED;
		case EPERM:
		case EROFS: return B_NOT_ALLOWED;
		case ENOSPC:
		case EDQUOT: return B_DEVICE_FULL;
		case ENOMEM: return B_NO_MEMORY;
		case EINVAL: return B_BAD_VALUE;
		case EBUSY: return B_BUSY;
		case ENODATA: return B_ENTRY_NOT_FOUND;  // no such extended attribute
		case EIO: return B_IO_ERROR;
		case ELOOP: return B_LINK_LIMIT;
		case ENAMETOOLONG: return B_NAME_TOO_LONG;
		case ENOTDIR: return B_NOT_A_DIRECTORY;
		case EISDIR: return B_IS_A_DIRECTORY;
		case ENOTEMPTY: return B_DIRECTORY_NOT_EMPTY;
		case ETIMEDOUT: return B_TIMED_OUT;
		case EINTR: return B_INTERRUPTED;
		// EWOULDBLOCK is the same number on Linux; a case of its own would not compile.
		case EAGAIN: return B_WOULD_BLOCK;
		case ENOTSUP: return B_NOT_SUPPORTED;
		// For example EPIPE, 32, becomes B_POSIX_ERROR_BASE + 32.
		default: return B_POSIX_ERROR_BASE + (error & 0xFFF);
	}
}
