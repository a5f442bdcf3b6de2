// The platform's boundary to the Linux calls that can fail. Each wrapper
// behaves exactly like the C library call of the same name.
//
// A tree built for tests (TW_FAULT_HOOKS) puts a fault table in front of
// them, so that tests can make any of them fail on purpose: an armed call
// fails with the armed errno and does nothing else (close still releases
// the descriptor, as Linux does); with no fault armed the cost is one
// relaxed atomic load. There TAILWRIGHT_FAULTS arms faults in any process
// that loads the platform, as a list "call=ERRNO[:skip][*],...", e.g.
// "fremovexattr=EIO,renameat2=EROFS:1"; a "*" makes every call of that kind
// fail from then on, as a file system without that feature would
// ("fsetxattr=ENOTSUP*"). The table is shared by all threads. Other builds,
// the installed programs among them, have neither.
#pragma once

#include <cerrno>
#include <cstddef>
#include <dirent.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>

struct flock;
struct passwd;
struct statx;

namespace sys {

enum class Call {
	Open,
	OpenAt,
	Close,
	Dup,
	Read,
	PRead,
	Write,
	Fstat,
	FstatAt,
	Statx,
	RenameAt,
	RenameAt2,
	LinkAt,
	UnlinkAt,
	MkDir,
	ReadLink,
	RealPath,
	GetCwd,
	FGetXattr,
	FSetXattr,
	FRemoveXattr,
	GetPwUidR,
	Flock,
	Fsync,
	Ftruncate,
	FcntlLock,
	Access,
	PosixSpawn,
	PosixSpawnP,
	WaitPid,
	Socket,
	Bind,
	Listen,
	Accept4,
	Connect,
	Shutdown,
	Send,
	Recv,
	SendMsg,
	RecvMsg,
	GetSockOpt,
	SetSockOpt,
	Poll,
	EventFd,
	SocketPair,
	FdOpenDir,
	ReadDir,
	Count
};

constexpr int kEveryCall = -1;

// Makes the (skip + 1)-th next call of that kind fail with `error`, and the
// `times` - 1 calls after it; kEveryCall fails every one until disarmed.
// An error of 0 disarms the call. Defined in a tree built for tests only.
void InjectFault(Call call, int error, int skip = 0, int times = 1);
void ClearFaults();

int open(const char* path, int flags, mode_t mode = 0);
int openat(int directoryFd, const char* path, int flags, mode_t mode = 0);
int close(int fd);
// A duplicate that is closed on exec.
int dup(int fd);
ssize_t read(int fd, void* buffer, size_t size);
ssize_t pread(int fd, void* buffer, size_t size, off_t offset);
ssize_t write(int fd, const void* buffer, size_t size);
int fstat(int fd, struct stat* status);
int fstatat(int directoryFd, const char* path, struct stat* status, int flags);
int statx(int directoryFd, const char* path, int flags, unsigned int mask,
	struct statx* status);
int renameat(int fromFd, const char* from, int toFd, const char* to);
int renameat2(int fromFd, const char* from, int toFd, const char* to, unsigned int flags);
int linkat(int fromFd, const char* from, int toFd, const char* to, int flags);
int unlinkat(int directoryFd, const char* path, int flags);
int mkdir(const char* path, mode_t mode);
ssize_t readlink(const char* path, char* buffer, size_t size);
// `resolved` holds at least PATH_MAX bytes.
char* realpath(const char* path, char* resolved);
char* getcwd(char* buffer, size_t size);
ssize_t fgetxattr(int fd, const char* name, void* value, size_t size);
int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags);
int fremovexattr(int fd, const char* name);
// Returns the error rather than setting errno, as the C library does.
int getpwuid_r(uid_t user, struct passwd* entry, char* buffer, size_t size,
	struct passwd** found);
int flock(int fd, int operation);
int fsync(int fd);
int ftruncate(int fd, off_t length);
// fcntl() with a lock command (F_OFD_SETLK, F_OFD_GETLK...).
int fcntl_lock(int fd, int command, struct flock* lock);
int access(const char* path, int mode);
// Return the error rather than setting errno, as the C library does.
int posix_spawn(pid_t* child, const char* path, const posix_spawn_file_actions_t* actions,
	const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]);
int posix_spawnp(pid_t* child, const char* file, const posix_spawn_file_actions_t* actions,
	const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]);
pid_t waitpid(pid_t child, int* status, int options);
int socket(int domain, int type, int protocol);
int bind(int fd, const struct sockaddr* address, socklen_t length);
int listen(int fd, int backlog);
int accept4(int fd, struct sockaddr* address, socklen_t* length, int flags);
int connect(int fd, const struct sockaddr* address, socklen_t length);
int shutdown(int fd, int how);
ssize_t send(int fd, const void* buffer, size_t size, int flags);
ssize_t recv(int fd, void* buffer, size_t size, int flags);
ssize_t sendmsg(int fd, const struct msghdr* message, int flags);
ssize_t recvmsg(int fd, struct msghdr* message, int flags);
int getsockopt(int fd, int level, int name, void* value, socklen_t* length);
int setsockopt(int fd, int level, int name, const void* value, socklen_t length);
int poll(struct pollfd* fds, nfds_t count, int timeout);
int eventfd(unsigned int initial, int flags);
int socketpair(int domain, int type, int protocol, int fds[2]);
// A listing of the directory, which owns the descriptor once it is made.
DIR* fdopendir(int fd);
// The next entry; nullptr at the end, and with errno set when it failed.
struct dirent* readdir(DIR* directory);

// A call again for as long as a signal interrupts it; its last result.
template<typename Call>
auto retried(Call call)
{
	decltype(call()) result;
	do
		result = call();
	while (result < 0 && errno == EINTR);
	return result;
}

}  // namespace sys
