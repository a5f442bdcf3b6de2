#include "DetectorService.h"

#include "DetectorProtocol.h"

#include <FileLock.h>
#include <MagicDetector.h>
#include <PrivateSockets.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

// How often a waiting worker looks whether the service ends.
static const int kWorkerTick = 100;  // milliseconds

// The client's file opened anew, so that reading it moves no offset of the
// client's; -1 for anything but a regular file.
static int reopened(int fd)
{
	struct stat sent;
	if (fstat(fd, &sent) != 0 || !S_ISREG(sent.st_mode))
		return -1;
	std::string path = "/proc/self/fd/" + std::to_string(fd);
	int own = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
	struct stat opened;
	if (own >= 0 && (fstat(own, &opened) != 0 || opened.st_dev != sent.st_dev
			|| opened.st_ino != sent.st_ino)) {
		close(own);
		own = -1;
	}
	return own;
}

DetectorService::DetectorService()
	:
	fLockFd(-1),
	fListenFd(-1),
	fBusy(0),
	fAwaitingQuiet(false),
	fLastDone(Clock::now()),
	fEnding(false),
	fRetired(false)
{
}

DetectorService::~DetectorService()
{
	if (fListenFd >= 0)
		close(fListenFd);
	if (fLockFd >= 0)
		close(fLockFd);
}

status_t DetectorService::Open()
{
	status_t status = DetectorAddress::Get("/proc/self/exe", &fAddress);
	if (status != B_OK)
		return status;
	fLockFd = open(fAddress.lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
	if (fLockFd < 0)
		return status_from_errno(errno);
	status = try_exclusive_lock(fLockFd);
	if (status != B_OK)
		return status;
	fMarks = DetectorAddress::DatabaseMarks();
	return _Listen();
}

status_t DetectorService::_Listen()
{
	sockaddr_un address;
	status_t status = make_socket_address(fAddress.socket, &address);
	if (status != B_OK)
		return status;
	// We hold the lock, so whatever is there is a dead service's.
	if (unlink(fAddress.socket.c_str()) != 0 && errno != ENOENT)
		return status_from_errno(errno);
	fListenFd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
	if (fListenFd < 0)
		return status_from_errno(errno);
	if (bind(fListenFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
		|| listen(fListenFd, kBacklog) != 0) {
		return status_from_errno(errno);
	}
	return B_OK;
}

// From the unlink on, clients find no socket: they detect by themselves and
// start the next service, which takes the address once this one's lock is
// gone (one started before that finds it held and ends at once). The workers
// answer what is in the backlog before they end.
void DetectorService::Run()
{
	{
		std::unique_lock<std::mutex> lock(fLock);
		if (_AddWorker() == B_OK)
			_WaitUntilIdle(lock);
		unlink(fAddress.socket.c_str());
		fEnding = true;
	}
	for (pthread_t worker : fWorkers)
		pthread_join(worker, nullptr);
	fWorkers.clear();
}

void DetectorService::_WaitUntilIdle(std::unique_lock<std::mutex>& lock)
{
	while (!fRetired && (fBusy > 0 || Clock::now() - fLastDone < kIdleTime)) {
		if (fBusy > 0) {
			fAwaitingQuiet = true;
			fChanged.wait(lock);
			fAwaitingQuiet = false;
		} else {
			fChanged.wait_until(lock, fLastDone + kIdleTime);
		}
	}
}

// With fLock held.
status_t DetectorService::_AddWorker()
{
	pthread_t worker;
	int error = pthread_create(&worker, nullptr, _WorkerEntry, this);
	if (error != 0)
		return status_from_errno(error);
	fWorkers.push_back(worker);
	return B_OK;
}

void* DetectorService::_WorkerEntry(void* service)
{
	static_cast<DetectorService*>(service)->_Work();
	return nullptr;
}

// A connection wakes one waiting worker, not all of them: each waits on an
// epoll set of its own that holds the listening socket exclusively. Without
// one it waits in poll, as all would.
static int exclusive_wakeup(int listenFd)
{
	int wakeup = epoll_create1(EPOLL_CLOEXEC);
	epoll_event event = {};
	event.events = EPOLLIN | EPOLLEXCLUSIVE;
	if (wakeup >= 0 && epoll_ctl(wakeup, EPOLL_CTL_ADD, listenFd, &event) != 0) {
		close(wakeup);
		wakeup = -1;
	}
	return wakeup;
}

// Until a connection may have come, for a tick at most.
static void wait_for_connection(int listenFd, int wakeup)
{
	epoll_event event;
	if (wakeup >= 0)
		epoll_wait(wakeup, &event, 1, kWorkerTick);
	else
		DetectorProtocol::WaitReadable(listenFd, kWorkerTick);
}

void DetectorService::_Work()
{
	pthread_setname_np(pthread_self(), kWorkerName);
	MagicDetector detector;
	detector.Warm();
	int wakeup = exclusive_wakeup(fListenFd);
	for (int connection; (connection = _NextConnection(wakeup)) >= 0;) {
		_Took();
		if (peer_is_our_user(connection))
			_Answer(connection, &detector);
		close(connection);
		_Done();
	}
	if (wakeup >= 0)
		close(wakeup);
}

// The next connection; -1 once the service ends and the backlog is empty.
int DetectorService::_NextConnection(int wakeup)
{
	while (true) {
		int connection = accept4(fListenFd, nullptr, nullptr, SOCK_CLOEXEC);
		if (connection >= 0)
			return connection;
		int error = errno;
		if (error == EINTR || error == ECONNABORTED)
			continue;
		{
			std::lock_guard<std::mutex> lock(fLock);
			if (fEnding)
				return -1;
		}
		if (error == EAGAIN)
			wait_for_connection(fListenFd, wakeup);
		else
			usleep(kWorkerTick * 1000);  // out of descriptors, say: do not spin
	}
}

// A worker took a connection: when none is left waiting for the next one,
// another is started.
void DetectorService::_Took()
{
	std::lock_guard<std::mutex> lock(fLock);
	fBusy++;
	if (fBusy == fWorkers.size() && fWorkers.size() < kMaxWorkers && !fEnding)
		_AddWorker();
}

// The watching thread is woken only when it waits for the last request to
// end; while idle it wakes by itself when its time is up, and looks again.
void DetectorService::_Done()
{
	bool awaited;
	{
		std::lock_guard<std::mutex> lock(fLock);
		fBusy--;
		fLastDone = Clock::now();
		awaited = fBusy == 0 && fAwaitingQuiet;
	}
	if (awaited)
		fChanged.notify_all();
}

// A malformed request, or none in time, is not answered.
void DetectorService::_Answer(int connection, MagicDetector* detector)
{
	int fd;
	if (DetectorProtocol::WaitReadable(connection, kRequestPatience) != B_OK
		|| DetectorProtocol::ReceiveRequest(connection, &fd) != B_OK) {
		return;
	}
	int own = _DatabasesUnchanged() ? reopened(fd) : -1;
	close(fd);
	std::string type;
	DetectionFailure failure;
	bool told = own >= 0 && detector->Detect(own, &type, &failure) == B_OK;
	if (own >= 0)
		close(own);
	DetectorProtocol::SendAnswer(connection, told ? &type : nullptr);
}

// Once they have changed, the address is given up at once, and the watching
// thread ends the service.
bool DetectorService::_DatabasesUnchanged()
{
	if (DetectorAddress::DatabaseMarks() == fMarks)
		return true;
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (!fRetired)
			unlink(fAddress.socket.c_str());
		fRetired = true;
	}
	fChanged.notify_all();
	return false;
}
