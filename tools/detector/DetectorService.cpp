#include "DetectorService.h"

#include "DetectorProtocol.h"

#include <MagicDetector.h>
#include <PrivateSockets.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

static const int kBacklog = 32;
// How often a busy service looks whether it has become idle.
static const int kBusyTick = 100;  // milliseconds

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
	fQueue(kMaxWaiting)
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
	if (flock(fLockFd, LOCK_EX | LOCK_NB) != 0)
		return errno == EWOULDBLOCK ? B_BUSY : status_from_errno(errno);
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

void DetectorService::Run()
{
	// A warm worker for the first client.
	bool serving = _AddWorker() == B_OK;
	while (serving) {
		ConnectionQueue::Clock::duration idle = fQueue.IdleTime();
		if (idle >= kIdleTime)
			break;
		int wait = kBusyTick;
		if (idle > ConnectionQueue::Clock::duration::zero()) {
			wait = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(
				kIdleTime - idle).count());
		}
		if (DetectorProtocol::WaitReadable(fListenFd, wait) == B_OK)
			_AcceptAll();
	}
	_End();
}

void DetectorService::_AcceptAll()
{
	while (true) {
		int connection = accept4(fListenFd, nullptr, nullptr, SOCK_CLOEXEC);
		if (connection >= 0) {
			_Accept(connection);
			continue;
		}
		if (errno == EINTR || errno == ECONNABORTED)
			continue;
		// Out of descriptors, say: do not spin on a socket that stays readable.
		if (errno != EAGAIN)
			usleep(kBusyTick * 1000);
		return;
	}
}

void DetectorService::_Accept(int connection)
{
	if (!peer_is_our_user(connection) || !fQueue.Push(connection)) {
		close(connection);
		return;
	}
	if (fQueue.NeedsWorker() && fWorkers.size() < kMaxWorkers)
		_AddWorker();
}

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

void DetectorService::_Work()
{
	MagicDetector detector;
	detector.Warm();
	for (int connection; (connection = fQueue.Pop()) >= 0;) {
		_Answer(connection, &detector);
		close(connection);
		fQueue.Done();
	}
}

// A malformed request, or none in time, is not answered.
void DetectorService::_Answer(int connection, MagicDetector* detector)
{
	int fd;
	if (DetectorProtocol::WaitReadable(connection, kRequestPatience) != B_OK
		|| DetectorProtocol::ReceiveRequest(connection, &fd) != B_OK) {
		return;
	}
	int own = reopened(fd);
	close(fd);
	std::string type;
	DetectionFailure failure;
	bool told = own >= 0 && detector->Detect(own, &type, &failure) == B_OK;
	if (own >= 0)
		close(own);
	DetectorProtocol::SendAnswer(connection, told ? &type : nullptr);
}

// From the unlink on, clients find no socket: they detect by themselves and
// start the next service, which takes the address once this one's lock is
// gone (one started before that finds it held and ends at once).
void DetectorService::_End()
{
	if (fListenFd >= 0) {
		unlink(fAddress.socket.c_str());
		_AcceptAll();
	}
	fQueue.Close();
	for (pthread_t worker : fWorkers)
		pthread_join(worker, nullptr);
	fWorkers.clear();
}
