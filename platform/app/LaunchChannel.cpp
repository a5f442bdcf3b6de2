#include <LaunchChannel.h>

#include <AppDefs.h>
#include <DataIO.h>
#include <FileLock.h>
#include <Message.h>
#include <PrivateSockets.h>
#include <RuntimeDirectory.h>
#include <SystemCalls.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <string>

// How long a sender waits for the instance to take a launch, and a
// receiver for the bytes of one.
static const bigtime_t kAnswerPatience = 5000000;
static const bigtime_t kPeerPatience = 3000000;
// An instance found but not yet listening is retried for this long.
static const bigtime_t kStartPatience = 2000000;
static const bigtime_t kRetryDelay = 20000;
static const char kTaken = 'k';

namespace {

// Closes a descriptor at the end of its scope.
struct Descriptor {
	explicit Descriptor(int value) : fd(value) {}
	~Descriptor()
	{
		if (fd >= 0)
			sys::close(fd);
	}
	int fd;
};

}  // namespace

static status_t last_error()
{
	return status_from_errno(errno);
}

// Signatures are case-insensitive MIME types; the name keeps what is safe.
static std::string sanitised(const char* signature)
{
	std::string name;
	for (const char* c = signature; *c != '\0'; c++) {
		unsigned char byte = static_cast<unsigned char>(*c);
		name += isalnum(byte) || byte == '.' || byte == '-' ? static_cast<char>(tolower(byte)) : '_';
	}
	return name;
}

LaunchChannel::LaunchChannel(const char* signature)
	:
	fSignature(signature),
	fLockFd(-1),
	fListenFd(-1),
	fStopFd(-1),
	fListener(B_BAD_THREAD_ID)
{
}

LaunchChannel::~LaunchChannel()
{
	Close();
}

status_t LaunchChannel::GetAddress(const char* signature, BString* socketPath,
	BString* lockPath)
{
	if (signature == nullptr || signature[0] == '\0')
		return B_BAD_VALUE;
	std::string directory;
	status_t status = private_runtime_directory("app-launch", &directory);
	if (status != B_OK)
		return status;
	std::string base = directory + "/" + sanitised(signature);
	socketPath->SetTo((base + ".socket").c_str());
	lockPath->SetTo((base + ".lock").c_str());
	sockaddr_un address;
	return make_socket_address(socketPath->String(), &address);
}

status_t LaunchChannel::Open(const BMessage& launch, Receiver receiver, bool* handedOver)
{
	*handedOver = false;
	status_t status = GetAddress(fSignature.String(), &fSocketPath, &fLockPath);
	if (status != B_OK)
		return status;
	fReceiver = receiver;
	bigtime_t deadline = system_time() + kStartPatience;
	while (true) {
		status = _Claim();
		if (status == B_OK) {
			status = _Listen();
			if (status != B_OK)
				Close();
			return status;
		}
		if (status != B_BUSY)
			return status;
		// Another process holds the lock: the instance, or one that just
		// started or is ending; it may not listen (yet, or any more).
		if (_HandOver(launch) == B_OK) {
			*handedOver = true;
			return B_OK;
		}
		if (system_time() >= deadline)
			return B_TIMED_OUT;
		snooze(kRetryDelay);
	}
}

status_t LaunchChannel::_Claim()
{
	fLockFd = sys::open(fLockPath.String(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
	if (fLockFd < 0)
		return last_error();
	status_t status = try_exclusive_lock(fLockFd);
	if (status == B_OK)
		return B_OK;
	sys::close(fLockFd);
	fLockFd = -1;
	return status;
}

status_t LaunchChannel::_Listen()
{
	sockaddr_un address;
	status_t status = make_socket_address(fSocketPath.String(), &address);
	if (status != B_OK)
		return status;
	// We hold the lock, so whatever socket is there is a dead instance's.
	if (sys::unlinkat(AT_FDCWD, fSocketPath.String(), 0) != 0 && errno != ENOENT)
		return last_error();
	fListenFd = sys::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (fListenFd < 0)
		return last_error();
	if (sys::bind(fListenFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
		|| sys::listen(fListenFd, 8) != 0) {
		return last_error();
	}
	fStopFd = sys::eventfd(0, EFD_CLOEXEC);
	if (fStopFd < 0)
		return last_error();
	thread_id listener = spawn_thread(_ListenerEntry, "launch listener", B_NORMAL_PRIORITY, this);
	if (listener < 0)
		return listener;
	fListener = listener;
	return resume_thread(listener);
}

void LaunchChannel::Close()
{
	if (fListener >= 0) {
		uint64_t stop = 1;
		if (sys::write(fStopFd, &stop, sizeof(stop)) == sizeof(stop)) {
			status_t exitValue;
			wait_for_thread(fListener, &exitValue);
		}
		fListener = B_BAD_THREAD_ID;
	}
	// The socket is removed while the lock still says it is ours.
	if (fListenFd >= 0) {
		sys::unlinkat(AT_FDCWD, fSocketPath.String(), 0);
		sys::close(fListenFd);
		fListenFd = -1;
	}
	if (fStopFd >= 0) {
		sys::close(fStopFd);
		fStopFd = -1;
	}
	if (fLockFd >= 0) {
		sys::close(fLockFd);
		fLockFd = -1;
	}
}

status_t LaunchChannel::_HandOver(const BMessage& launch) const
{
	sockaddr_un address;
	status_t status = make_socket_address(fSocketPath.String(), &address);
	if (status != B_OK)
		return status;
	BMallocIO bytes;
	status = launch.Flatten(&bytes);
	if (status != B_OK)
		return status;
	Descriptor connection(sys::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
	if (connection.fd < 0)
		return last_error();
	// The send timeout also bounds a connect to an instance whose backlog is full.
	timeval patience = {kAnswerPatience / 1000000, kAnswerPatience % 1000000};
	sys::setsockopt(connection.fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof(patience));
	sys::setsockopt(connection.fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof(patience));
	if (sys::connect(connection.fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
		return last_error();
	if (!peer_is_our_user(connection.fd))
		return B_NOT_ALLOWED;
	status = send_all(connection.fd, bytes.Buffer(), bytes.BufferLength());
	if (status != B_OK)
		return status;
	if (sys::shutdown(connection.fd, SHUT_WR) != 0)
		return last_error();
	char answer = 0;
	ssize_t received = sys::retried([&] { return sys::recv(connection.fd, &answer, 1, 0); });
	if (received < 0)
		return last_error();
	return received == 1 && answer == kTaken ? B_OK : B_BAD_REPLY;
}

status_t LaunchChannel::_ListenerEntry(void* channel)
{
	static_cast<LaunchChannel*>(channel)->_Serve();
	return B_OK;
}

void LaunchChannel::_Serve()
{
	while (true) {
		pollfd watched[2] = {{fListenFd, POLLIN, 0}, {fStopFd, POLLIN, 0}};
		if (sys::poll(watched, 2, -1) < 0) {
			if (errno == EINTR)
				continue;
			return;
		}
		if (watched[1].revents != 0)
			return;
		int connection = sys::accept4(fListenFd, nullptr, nullptr, SOCK_CLOEXEC);
		if (connection < 0) {
			// Out of descriptors, say: do not spin on a socket that stays readable.
			if (errno != EINTR && errno != ECONNABORTED && errno != EAGAIN)
				snooze(100000);
			continue;
		}
		_Answer(connection);
		sys::close(connection);
	}
}

void LaunchChannel::_Answer(int connection)
{
	if (!peer_is_our_user(connection))
		return;
	BMessage launch;
	if (_ReadLaunch(connection, &launch) != B_OK || fReceiver(launch) != B_OK)
		return;
	send_all(connection, &kTaken, 1);
}

// Reads until the peer shuts down its side, for a bounded time and size;
// a stop of the listener cuts it short.
status_t LaunchChannel::_ReadLaunch(int connection, BMessage* launch) const
{
	std::string bytes;
	char buffer[16384];
	bigtime_t deadline = system_time() + kPeerPatience;
	while (true) {
		bigtime_t left = deadline - system_time();
		if (left <= 0)
			return B_TIMED_OUT;
		pollfd watched[2] = {{connection, POLLIN, 0}, {fStopFd, POLLIN, 0}};
		int ready = sys::poll(watched, 2, static_cast<int>(left / 1000) + 1);
		if (ready < 0 && errno != EINTR)
			return last_error();
		if (watched[1].revents != 0)
			return B_INTERRUPTED;
		if (ready <= 0)
			continue;
		ssize_t received = sys::recv(connection, buffer, sizeof(buffer), MSG_DONTWAIT);
		if (received < 0) {
			if (errno == EINTR || errno == EAGAIN)
				continue;
			return last_error();
		}
		if (received == 0)
			return ParseLaunch(bytes.data(), bytes.size(), launch);
		if (bytes.size() + received > kMaxLaunchSize)
			return B_BAD_VALUE;
		bytes.append(buffer, received);
	}
}

status_t LaunchChannel::ParseLaunch(const void* data, size_t size, BMessage* launch)
{
	if (size > kMaxLaunchSize)
		return B_BAD_VALUE;
	status_t status = launch->Unflatten(data, size);
	if (status != B_OK)
		return status;
	if (launch->what == B_SILENT_RELAUNCH)
		return B_OK;
	type_code type;
	int32 count;
	if (launch->what == B_REFS_RECEIVED && launch->GetInfo("refs", &type, &count) == B_OK
		&& type == B_REF_TYPE && count > 0) {
		return B_OK;
	}
	launch->MakeEmpty();
	launch->what = 0;
	return B_BAD_VALUE;
}
