#include "DetectorClient.h"

#include "DetachedStart.h"
#include "DetectorAddress.h"
#include "DetectorProtocol.h"

#include <MimeType.h>
#include <PrivateSockets.h>
#include <SystemCalls.h>

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

status_t DetectorClient::Ask(int fd, std::string* type)
{
	std::string program;
	status_t status = DetectorAddress::ProgramBeside(&program);
	if (status != B_OK)
		return status;
	int socket = -1;
	status = _Connect(program, &socket);
	if (status != B_OK)
		return status;
	status = _Exchange(socket, fd, type);
	sys::close(socket);
	return status;
}

// A connection to the user's own service; when there is none, one is
// started for the next file.
status_t DetectorClient::_Connect(const std::string& program, int* socket)
{
	DetectorAddress address;
	status_t status = DetectorAddress::Get(program, &address);
	if (status != B_OK)
		return status;
	sockaddr_un where;
	make_socket_address(address.socket, &where);
	*socket = sys::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
	if (*socket < 0)
		return status_from_errno(errno);
	// A Unix socket connects at once or not at all: EAGAIN is a full backlog.
	if (sys::connect(*socket, reinterpret_cast<sockaddr*>(&where), sizeof(where)) != 0) {
		status = status_from_errno(errno);
		if (errno == ENOENT || errno == ECONNREFUSED)
			StartDetached(program);
	} else if (!peer_is_our_user(*socket)) {
		status = B_NOT_ALLOWED;
	}
	if (status != B_OK) {
		sys::close(*socket);
		*socket = -1;
	}
	return status;
}

status_t DetectorClient::_Exchange(int socket, int fd, std::string* type)
{
	status_t status = DetectorProtocol::SendRequest(socket, fd);
	if (status == B_OK)
		status = DetectorProtocol::WaitReadable(socket, kPatience);
	std::string answer;
	if (status == B_OK)
		status = DetectorProtocol::ReceiveAnswer(socket, &answer);
	// Whatever the service says is checked as libmagic's answer would be.
	if (status == B_OK && !answer.empty() && !BMimeType::IsValid(answer.c_str()))
		status = B_BAD_REPLY;
	if (status == B_OK)
		*type = answer;
	return status;
}
