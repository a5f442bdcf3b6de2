#include <File.h>

#include <SystemCalls.h>

#include <cerrno>
#include <cstdio>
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
	return _SetTo(ref, openMode);
}

status_t BFile::SetTo(const char* path, uint32 openMode)
{
	return _SetTo(path, openMode);
}

// What is there is looked at before it is opened; what is not is created
// when the mode asks for it.
template<typename Where>
status_t BFile::_SetTo(Where where, uint32 openMode)
{
	Unset();
	int flags = 0;
	if ((fStatus = open_flags(openMode, &flags)) == B_OK && _Open(where, O_PATH) == B_OK)
		return _OpenLookedAt(flags, openMode);
	if (fStatus == B_ENTRY_NOT_FOUND && (flags & O_CREAT) != 0
		&& _Open(where, flags | O_NONBLOCK, kNewFileMode) == B_OK) {
		return _CheckOpened(openMode);
	}
	return fStatus;
}

// Only a regular file is a file's bytes: a directory's are not, a FIFO
// would hold the opening until a writer comes, a device may act on being
// opened, a socket cannot be opened at all.
status_t BFile::_CheckType()
{
	struct stat status;
	if (sys::fstat(fFd, &status) != 0)
		return status_from_errno(errno);
	if (S_ISDIR(status.st_mode))
		return B_IS_A_DIRECTORY;
	// Met only through a ref, whose leaf is never followed.
	if (S_ISLNK(status.st_mode))
		return B_LINK_LIMIT;
	return S_ISREG(status.st_mode) ? B_OK : B_BAD_TYPE;
}

// The node was looked at through a descriptor that opens nothing (O_PATH);
// the very node it holds is opened now, by way of /proc.
status_t BFile::_OpenLookedAt(int flags, uint32 openMode)
{
	status_t status = _CheckType();
	if (status == B_OK && (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL))
		status = B_FILE_EXISTS;
	int fd = -1;
	if (status == B_OK) {
		char path[32];
		snprintf(path, sizeof(path), "/proc/self/fd/%d", fFd);
		fd = sys::open(path, (flags & ~(O_CREAT | O_EXCL)) | O_CLOEXEC);
		if (fd < 0)
			status = status_from_errno(errno);
	}
	Unset();
	if (status != B_OK)
		return fStatus = status;
	fFd = fd;
	fStatus = B_OK;
	fMode = openMode;
	return B_OK;
}

status_t BFile::_CheckOpened(uint32 openMode)
{
	status_t status = _CheckType();
	if (status != B_OK) {
		Unset();
		return fStatus = status;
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

// The bytes a read or write moved, once no signal cuts it short, or its status.
template<typename Transfer>
static ssize_t transferred(Transfer transfer)
{
	ssize_t moved = sys::retried(transfer);
	return moved >= 0 ? moved : status_from_errno(errno);
}

ssize_t BFile::Read(void* buffer, size_t size)
{
	if (fStatus != B_OK)
		return fStatus;
	return transferred([&] { return sys::read(fFd, buffer, size); });
}

ssize_t BFile::Write(const void* buffer, size_t size)
{
	if (fStatus != B_OK)
		return fStatus;
	return transferred([&] { return sys::write(fFd, buffer, size); });
}

ssize_t BFile::ReadAt(off_t position, void* buffer, size_t size)
{
	if (fStatus != B_OK)
		return fStatus;
	return transferred([&] { return sys::pread(fFd, buffer, size, position); });
}

status_t BFile::SetSize(off_t size)
{
	if (fStatus != B_OK)
		return fStatus;
	return sys::retried([&] { return sys::ftruncate(fFd, size); }) == 0 ? B_OK
		: status_from_errno(errno);
}
