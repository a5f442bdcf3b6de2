#include <File.h>

#include <SystemCalls.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

static constexpr uint32 kAccessMask = 0x0003;
static constexpr uint32 kKnownModes = kAccessMask | B_FAIL_IF_EXISTS | B_CREATE_FILE
	| B_ERASE_FILE | B_OPEN_AT_END;
// New files get what an editor would give them; the umask narrows it.
static constexpr mode_t kNewFileMode = 0644;

static status_t open_flags(uint32 openMode, int* flags)
{
	if ((openMode & ~kKnownModes) != 0)
		return B_BAD_VALUE;
	switch (openMode & kAccessMask) {
		case B_READ_ONLY: *flags = O_RDONLY; break;
		case B_WRITE_ONLY: *flags = O_WRONLY; break;
		case B_READ_WRITE: *flags = O_RDWR; break;
		default: return B_BAD_VALUE;
	}
	if ((openMode & B_CREATE_FILE) != 0)
		*flags |= O_CREAT;
	if ((openMode & B_FAIL_IF_EXISTS) != 0)
		*flags |= O_EXCL;
	if ((openMode & B_ERASE_FILE) != 0)
		*flags |= O_TRUNC;
	if ((openMode & B_OPEN_AT_END) != 0)
		*flags |= O_APPEND;
	return B_OK;
}

BFile::BFile()
	:
	fMode(0)
{
}

BFile::BFile(const entry_ref* ref, uint32 openMode)
	:
	BFile()
{
	SetTo(ref, openMode);
}

BFile::BFile(const char* path, uint32 openMode)
	:
	BFile()
{
	SetTo(path, openMode);
}

status_t BFile::SetTo(const entry_ref* ref, uint32 openMode)
{
	Unset();
	int flags = 0;
	if ((fStatus = open_flags(openMode, &flags)) != B_OK)
		return fStatus;
	if (_OpenRef(ref, flags, kNewFileMode) != B_OK)
		return fStatus;
	return _CheckOpened(openMode);
}

status_t BFile::SetTo(const char* path, uint32 openMode)
{
	Unset();
	int flags = 0;
	if ((fStatus = open_flags(openMode, &flags)) != B_OK)
		return fStatus;
	if (_OpenPath(path, flags, kNewFileMode) != B_OK)
		return fStatus;
	return _CheckOpened(openMode);
}

// Linux lets a directory be opened for reading; its bytes are not a file's.
status_t BFile::_CheckOpened(uint32 openMode)
{
	struct stat status;
	if (sys::fstat(fFd, &status) != 0) {
		int error = errno;
		Unset();
		return fStatus = status_from_errno(error);
	}
	if (S_ISDIR(status.st_mode)) {
		Unset();
		return fStatus = B_IS_A_DIRECTORY;
	}
	fMode = openMode;
	return B_OK;
}

void BFile::Unset()
{
	BNode::Unset();
	fMode = 0;
}

bool BFile::IsReadable() const
{
	return fStatus == B_OK && (fMode & kAccessMask) != B_WRITE_ONLY;
}

bool BFile::IsWritable() const
{
	return fStatus == B_OK && (fMode & kAccessMask) != B_READ_ONLY;
}

status_t BFile::GetSize(off_t* size) const
{
	if (size == nullptr)
		return fStatus != B_OK ? fStatus : B_BAD_VALUE;
	struct stat status;
	status_t result = _Stat(&status);
	if (result != B_OK)
		return result;
	*size = status.st_size;
	return B_OK;
}

ssize_t BFile::Read(void* buffer, size_t size)
{
	if (fStatus != B_OK)
		return fStatus;
	ssize_t got;
	do
		got = sys::read(fFd, buffer, size);
	while (got < 0 && errno == EINTR);
	return got >= 0 ? got : status_from_errno(errno);
}

ssize_t BFile::Write(const void* buffer, size_t size)
{
	if (fStatus != B_OK)
		return fStatus;
	ssize_t put;
	do
		put = sys::write(fFd, buffer, size);
	while (put < 0 && errno == EINTR);
	return put >= 0 ? put : status_from_errno(errno);
}
