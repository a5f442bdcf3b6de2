/*
 * Packs and unpacks the one request and the one answer of a connection, the open file travelling
 * as ancillary data beside the request's bytes. SendRequest and then ReceiveAnswer make up the
 * client's turn, ReceiveRequest and then SendAnswer the service's. Sends and receives here do not
 * block, so a caller that has to wait for the other side calls WaitReadable before it receives. No
 * state is kept between calls.
 */
#include "DetectorProtocol.h"

#include <SystemCalls.h>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

static const char kTyped = DETECTOR_TYPED;
static const char kNoType = DETECTOR_NO_TYPE;
static const char kCannotTell = DETECTOR_CANNOT_TELL;
// Room for a few descriptors, so that a request with more than one is seen
// as such and all of them are closed.
static const size_t kMaxDescriptors = 4;

static ssize_t send_message(int socket, const msghdr* message)
{
	// With MSG_NOSIGNAL a peer that has gone shows up as an error to return instead of a SIGPIPE.
	return sys::retried([=] { return sys::sendmsg(socket, message, MSG_NOSIGNAL | MSG_DONTWAIT); });
}

static ssize_t receive_message(int socket, msghdr* message, int flags)
{
	return sys::retried([=] { return sys::recvmsg(socket, message, MSG_DONTWAIT | flags); });
}

status_t DetectorProtocol::SendRequest(int socket, int fd)
{
	iovec bytes = {const_cast<char*>(kRequest), kRequestSize};
	alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
	msghdr message = {};
	message.msg_iov = &bytes;
	message.msg_iovlen = 1;
	message.msg_control = control;
	message.msg_controllen = sizeof(control);
	cmsghdr* header = CMSG_FIRSTHDR(&message);
	header->cmsg_level = SOL_SOCKET;
	header->cmsg_type = SCM_RIGHTS;
	// CMSG_LEN leaves out the trailing padding that CMSG_SPACE reserves in the buffer.
	header->cmsg_len = CMSG_LEN(sizeof(int));
	memcpy(CMSG_DATA(header), &fd, sizeof(int));
	ssize_t sent = send_message(socket, &message);
	if (sent < 0)
		return status_from_errno(errno);
	return sent == kRequestSize ? B_OK : B_ERROR;
}

status_t DetectorProtocol::ReceiveAnswer(int socket, std::string* type)
{
	char answer[1 + kMaxTypeLength + 1];
	iovec bytes = {answer, sizeof(answer)};
	msghdr message = {};
	message.msg_iov = &bytes;
	message.msg_iovlen = 1;
	ssize_t received = receive_message(socket, &message, 0);
	if (received < 0)
		return status_from_errno(errno);
	// Zero bytes mean the peer closed. The buffer has one byte more than the longest valid answer,
	// so a type one byte too long still fits and fails the length test, while anything longer sets
	// MSG_TRUNC.
	if (received < 1 || (message.msg_flags & MSG_TRUNC) != 0
		|| static_cast<size_t>(received) > 1 + kMaxTypeLength) {
		return B_BAD_REPLY;
	}
	if (answer[0] == kTyped && received > 1) {
		type->assign(answer + 1, received - 1);
		return B_OK;
	}
	if (answer[0] == kNoType && received == 1) {
		type->clear();
		return B_OK;
	}
	return answer[0] == kCannotTell && received == 1 ? B_ERROR : B_BAD_REPLY;
}

// Closes every descriptor the message carried; the one descriptor of a
// well-formed request, or -1.
static int take_descriptors(msghdr* message)
{
	int count = 0;
	int first = -1;
	for (cmsghdr* header = CMSG_FIRSTHDR(message); header != nullptr;
		header = CMSG_NXTHDR(message, header)) {
		if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS)
			continue;
		// cmsg_len includes the header: with 4-byte ints, two descriptors leave 8 bytes after
		// CMSG_LEN(0), and 8 / 4 = 2.
		size_t descriptors = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
		for (size_t i = 0; i < descriptors; i++) {
			int fd;
			memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof(int));
			if (count++ == 0)
				first = fd;
			else
				close(fd);
		}
	}
	// MSG_CTRUNC says that control data was cut off, so a count of one no longer proves that one
	// was sent.
	if (count == 1 && (message->msg_flags & MSG_CTRUNC) == 0)
		return first;
	if (first >= 0)
		close(first);
	return -1;
}

status_t DetectorProtocol::ReceiveRequest(int socket, int* fd)
{
	char request[kRequestSize + 1];
	iovec bytes = {request, sizeof(request)};
	alignas(cmsghdr) char control[CMSG_SPACE(kMaxDescriptors * sizeof(int))];
	msghdr message = {};
	message.msg_iov = &bytes;
	message.msg_iovlen = 1;
	message.msg_control = control;
	message.msg_controllen = sizeof(control);
	ssize_t received = receive_message(socket, &message, MSG_CMSG_CLOEXEC);
	if (received < 0)
		return status_from_errno(errno);
	*fd = take_descriptors(&message);
	// The descriptors are taken before the bytes are judged, because they are already open in this
	// process and a bad request must not leak them.
	bool wellFormed = received == kRequestSize && (message.msg_flags & MSG_TRUNC) == 0
		&& memcmp(request, kRequest, kRequestSize) == 0;
	if (wellFormed && *fd >= 0)
		return B_OK;
	if (*fd >= 0)
		close(*fd);
	*fd = -1;
	return B_BAD_VALUE;
}

status_t DetectorProtocol::SendAnswer(int socket, const std::string* type)
{
	std::string answer(1, kCannotTell);
	// A type too long for the client's buffer goes out as "cannot tell", never shortened.
	if (type != nullptr && type->size() <= kMaxTypeLength)
		answer = type->empty() ? std::string(1, kNoType) : kTyped + *type;
	iovec bytes = {answer.data(), answer.size()};
	msghdr message = {};
	message.msg_iov = &bytes;
	message.msg_iovlen = 1;
	ssize_t sent = send_message(socket, &message);
	if (sent < 0)
		return status_from_errno(errno);
	return static_cast<size_t>(sent) == answer.size() ? B_OK : B_ERROR;
}

status_t DetectorProtocol::WaitReadable(int socket, int milliseconds)
{
	pollfd watched = {socket, POLLIN, 0};
	int ready = sys::retried([&] { return poll(&watched, 1, milliseconds); });
	if (ready < 0)
		return status_from_errno(errno);
	// A hang-up or socket error also counts as ready; the receive that follows reports it.
	return ready == 0 ? B_TIMED_OUT : B_OK;
}
