// A client of the detection service that says what it got back, for the
// tests of how the service treats its peers: a well-formed request, or one
// of the ways a hostile or broken client may talk to it.
//
// usage: detector_probe SOCKET request|garbage|no-fd|two-fds|oversized|silent FILE
// It prints "typed TYPE", "no type", "cannot tell", "closed" (the service
// ended the connection without an answer), "refused" (no connection) or
// "nothing" (no answer within five seconds).
#include "DetectorProtocol.h"

#include <PrivateSockets.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// The bytes and descriptors of one message.
static bool send_message(int socket, const std::string& bytes, const std::vector<int>& fds)
{
	iovec data = {const_cast<char*>(bytes.data()), bytes.size()};
	std::vector<char> control(CMSG_SPACE(fds.size() * sizeof(int)));
	msghdr message = {};
	message.msg_iov = &data;
	message.msg_iovlen = 1;
	if (!fds.empty()) {
		message.msg_control = control.data();
		message.msg_controllen = control.size();
		cmsghdr* header = CMSG_FIRSTHDR(&message);
		header->cmsg_level = SOL_SOCKET;
		header->cmsg_type = SCM_RIGHTS;
		header->cmsg_len = CMSG_LEN(fds.size() * sizeof(int));
		memcpy(CMSG_DATA(header), fds.data(), fds.size() * sizeof(int));
	}
	return sendmsg(socket, &message, MSG_NOSIGNAL) >= 0;
}

static bool send_as(int socket, const std::string& mode, int fd)
{
	const std::string request(DetectorProtocol::kRequest, DetectorProtocol::kRequestSize);
	if (mode == "request")
		return DetectorProtocol::SendRequest(socket, fd) == B_OK;
	if (mode == "garbage")
		return send_message(socket, "GET / HTTP/1.0\r\n\r\n", {fd});
	if (mode == "no-fd")
		return send_message(socket, request, {});
	if (mode == "two-fds")
		return send_message(socket, request, {fd, fd});
	if (mode == "oversized")
		return send_message(socket, request + std::string(60000, 'x'), {fd});
	return mode == "silent";
}

static const char* answer(int socket)
{
	pollfd watched = {socket, POLLIN, 0};
	if (poll(&watched, 1, 5000) <= 0)
		return "nothing";
	char bytes[512];
	ssize_t received = recv(socket, bytes, sizeof(bytes), 0);
	if (received <= 0)
		return "closed";
	static std::string text;
	if (bytes[0] == 'T')
		text = "typed " + std::string(bytes + 1, received - 1);
	else if (bytes[0] == 'N' && received == 1)
		text = "no type";
	else if (bytes[0] == 'F' && received == 1)
		text = "cannot tell";
	else
		text = "malformed";
	return text.c_str();
}

int main(int argc, char** argv)
{
	if (argc != 4) {
		fprintf(stderr, "usage: detector_probe SOCKET MODE FILE\n");
		return 2;
	}
	int fd = open(argv[3], O_RDONLY | O_CLOEXEC | O_NONBLOCK);
	int connection = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
	sockaddr_un address;
	if (fd < 0 || make_socket_address(argv[1], &address) != B_OK) {
		fprintf(stderr, "detector_probe: cannot open %s\n", argv[3]);
		return 1;
	}
	if (connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
		printf("refused\n");
		return 0;
	}
	if (!send_as(connection, argv[2], fd)) {
		// A peer the service refuses may find the connection closed already.
		bool closed = errno == EPIPE || errno == ECONNRESET;
		printf(closed ? "closed\n" : "cannot send\n");
		return 0;
	}
	printf("%s\n", answer(connection));
	return 0;
}
