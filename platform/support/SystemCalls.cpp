/*
 * Forwards each wrapper to the C library call behind it, after asking the fault table whether this
 * call is to fail. An armed fault is reported the way the real call reports its own: -1 or a null
 * pointer with errno set, or the error itself as the result. Except in close(), the real call is
 * then not made, so its output buffers stay as the caller left them. The leading :: matters
 * throughout: without it, a name such as read would find the wrapper in this namespace, which
 * would call itself.
 */
#include <SystemCalls.h>

#include "FaultTable.h"

#include <cerrno>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <pwd.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace sys {

namespace {

// The errno an armed fault gives, set as a failing call sets it.
bool injected(Call call)
{
	// Asking uses up a skip or a failure of the armed fault, so a wrapper must ask exactly once
	// per call.
	int error = take_fault(call);
	if (error == 0)
		return false;
	errno = error;
	return true;
}

}  // namespace

int open(const char* path, int flags, mode_t mode)
{
	return injected(Call::Open) ? -1 : ::open(path, flags, mode);
}

int openat(int directoryFd, const char* path, int flags, mode_t mode)
{
	return injected(Call::OpenAt) ? -1 : ::openat(directoryFd, path, flags, mode);
}

int close(int fd)
{
	if (injected(Call::Close)) {
		// The descriptor is released even when the failure is injected, so a caller must not close
		// it again: the number may already belong to another thread's file. The real close() can
		// overwrite errno, so the injected value is put back after it.
		int error = errno;
		::close(fd);
		errno = error;
		return -1;
	}
	return ::close(fd);
}

int dup(int fd)
{
	// Plain dup() would clear the close-on-exec flag. F_DUPFD_CLOEXEC sets it in the same step, so
	// a program started by another thread in between cannot inherit the duplicate; the 0 asks for
	// the lowest free number.
	return injected(Call::Dup) ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

ssize_t read(int fd, void* buffer, size_t size)
{
	// An injected EINTR also exercises retried(): armed once, the first call fails and the repeat
	// reads; armed for every call, that loop does not end until the fault is disarmed.
	return injected(Call::Read) ? -1 : ::read(fd, buffer, size);
}

ssize_t pread(int fd, void* buffer, size_t size, off_t offset)
{
	return injected(Call::PRead) ? -1 : ::pread(fd, buffer, size, offset);
}

ssize_t write(int fd, const void* buffer, size_t size)
{
	// An injected failure writes nothing; a real write may still be short, and the count it
	// returns says by how much.
	return injected(Call::Write) ? -1 : ::write(fd, buffer, size);
}

int fstat(int fd, struct stat* status)
{
	return injected(Call::Fstat) ? -1 : ::fstat(fd, status);
}

int fstatat(int directoryFd, const char* path, struct stat* status, int flags)
{
	return injected(Call::FstatAt) ? -1 : ::fstatat(directoryFd, path, status, flags);
}

int statx(int directoryFd, const char* path, int flags, unsigned int mask,
	struct statx* status)
{
	return injected(Call::Statx) ? -1 : ::statx(directoryFd, path, flags, mask, status);
}

int renameat(int fromFd, const char* from, int toFd, const char* to)
{
	return injected(Call::RenameAt) ? -1 : ::renameat(fromFd, from, toFd, to);
}

int renameat2(int fromFd, const char* from, int toFd, const char* to, unsigned int flags)
{
	return injected(Call::RenameAt2) ? -1 : ::renameat2(fromFd, from, toFd, to, flags);
}

int linkat(int fromFd, const char* from, int toFd, const char* to, int flags)
{
	return injected(Call::LinkAt) ? -1 : ::linkat(fromFd, from, toFd, to, flags);
}

int unlinkat(int directoryFd, const char* path, int flags)
{
	return injected(Call::UnlinkAt) ? -1 : ::unlinkat(directoryFd, path, flags);
}

int mkdir(const char* path, mode_t mode)
{
	return injected(Call::MkDir) ? -1 : ::mkdir(path, mode);
}

ssize_t readlink(const char* path, char* buffer, size_t size)
{
	// The result is a byte count without a terminating NUL, and a count equal to `size` may mean a
	// truncated path.
	return injected(Call::ReadLink) ? -1 : ::readlink(path, buffer, size);
}

char* realpath(const char* path, char* resolved)
{
	return injected(Call::RealPath) ? nullptr : ::realpath(path, resolved);
}

char* getcwd(char* buffer, size_t size)
{
	return injected(Call::GetCwd) ? nullptr : ::getcwd(buffer, size);
}

ssize_t fgetxattr(int fd, const char* name, void* value, size_t size)
{
	return injected(Call::FGetXattr) ? -1 : ::fgetxattr(fd, name, value, size);
}

int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags)
{
	return injected(Call::FSetXattr) ? -1 : ::fsetxattr(fd, name, value, size, flags);
}

int fremovexattr(int fd, const char* name)
{
	return injected(Call::FRemoveXattr) ? -1 : ::fremovexattr(fd, name);
}

int getpwuid_r(uid_t user, struct passwd* entry, char* buffer, size_t size,
	struct passwd** found)
{
	// The error is returned, so injected() with its errno would not do here. A null *found alone
	// is no failure: with a result of 0 it means that there is no such user.
	int error = take_fault(Call::GetPwUidR);
	if (error != 0) {
		*found = nullptr;
		return error;
	}
	return ::getpwuid_r(user, entry, buffer, size, found);
}

int flock(int fd, int operation)
{
	return injected(Call::Flock) ? -1 : ::flock(fd, operation);
}

int fsync(int fd)
{
	return injected(Call::Fsync) ? -1 : ::fsync(fd);
}

int ftruncate(int fd, off_t length)
{
	return injected(Call::Ftruncate) ? -1 : ::ftruncate(fd, length);
}

int fcntl_lock(int fd, int command, struct flock* lock)
{
	// Armed under the name "fcntl". dup() goes through ::fcntl too but has an entry of its own, so
	// a fault on locks leaves it alone.
	return injected(Call::FcntlLock) ? -1 : ::fcntl(fd, command, lock);
}

int access(const char* path, int mode)
{
	return injected(Call::Access) ? -1 : ::access(path, mode);
}

int posix_spawn(pid_t* child, const char* path, const posix_spawn_file_actions_t* actions,
	const posix_spawnattr_t* attributes, char* const argv[], char* const envp[])
{
	// The error comes back as a positive number and errno is left alone, so callers compare with
	// 0, and retried(), which looks for a negative result, would not repeat it. On an injected
	// error no child exists and *child is not written.
	int error = take_fault(Call::PosixSpawn);
	return error != 0 ? error : ::posix_spawn(child, path, actions, attributes, argv, envp);
}

int posix_spawnp(pid_t* child, const char* file, const posix_spawn_file_actions_t* actions,
	const posix_spawnattr_t* attributes, char* const argv[], char* const envp[])
{
	int error = take_fault(Call::PosixSpawnP);
	return error != 0 ? error : ::posix_spawnp(child, file, actions, attributes, argv, envp);
}

pid_t waitpid(pid_t child, int* status, int options)
{
	// After an injected failure the child has not been reaped; it stays a zombie once it exits,
	// until a later call collects it.
	return injected(Call::WaitPid) ? -1 : ::waitpid(child, status, options);
}

int socket(int domain, int type, int protocol)
{
	return injected(Call::Socket) ? -1 : ::socket(domain, type, protocol);
}

int bind(int fd, const struct sockaddr* address, socklen_t length)
{
	return injected(Call::Bind) ? -1 : ::bind(fd, address, length);
}

int listen(int fd, int backlog)
{
	return injected(Call::Listen) ? -1 : ::listen(fd, backlog);
}

int accept4(int fd, struct sockaddr* address, socklen_t* length, int flags)
{
	return injected(Call::Accept4) ? -1 : ::accept4(fd, address, length, flags);
}

int connect(int fd, const struct sockaddr* address, socklen_t length)
{
	return injected(Call::Connect) ? -1 : ::connect(fd, address, length);
}

int shutdown(int fd, int how)
{
	return injected(Call::Shutdown) ? -1 : ::shutdown(fd, how);
}

int socketpair(int domain, int type, int protocol, int fds[2])
{
	// When this fails by injection, fds holds no descriptors, so the caller has nothing to close.
	return injected(Call::SocketPair) ? -1 : ::socketpair(domain, type, protocol, fds);
}

ssize_t send(int fd, const void* buffer, size_t size, int flags)
{
	return injected(Call::Send) ? -1 : ::send(fd, buffer, size, flags);
}

ssize_t recv(int fd, void* buffer, size_t size, int flags)
{
	return injected(Call::Recv) ? -1 : ::recv(fd, buffer, size, flags);
}

ssize_t sendmsg(int fd, const struct msghdr* message, int flags)
{
	return injected(Call::SendMsg) ? -1 : ::sendmsg(fd, message, flags);
}

ssize_t recvmsg(int fd, struct msghdr* message, int flags)
{
	return injected(Call::RecvMsg) ? -1 : ::recvmsg(fd, message, flags);
}

int getsockopt(int fd, int level, int name, void* value, socklen_t* length)
{
	return injected(Call::GetSockOpt) ? -1 : ::getsockopt(fd, level, name, value, length);
}

int setsockopt(int fd, int level, int name, const void* value, socklen_t length)
{
	return injected(Call::SetSockOpt) ? -1 : ::setsockopt(fd, level, name, value, length);
}

int poll(struct pollfd* fds, nfds_t count, int timeout)
{
	// An injected failure leaves every revents as it was, so they mean nothing after -1.
	return injected(Call::Poll) ? -1 : ::poll(fds, count, timeout);
}

int eventfd(unsigned int initial, int flags)
{
	return injected(Call::EventFd) ? -1 : ::eventfd(initial, flags);
}

DIR* fdopendir(int fd)
{
	// The descriptor passes to the listing only on success; after a null result the caller still
	// owns it and has to close it.
	return injected(Call::FdOpenDir) ? nullptr : ::fdopendir(fd);
}

struct dirent* readdir(DIR* directory)
{
	// The end of the listing also gives nullptr but leaves errno unchanged, so a caller sets errno
	// to 0 before the call to tell the end from a failure.
	return injected(Call::ReadDir) ? nullptr : ::readdir(directory);
}

}  // namespace sys
