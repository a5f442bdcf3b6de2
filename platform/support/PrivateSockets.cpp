/*
 * Helpers for Unix sockets: building an address, sending a whole buffer and checking the peer's
 * user. Failures come back as status codes, except in the peer check, where a failed query counts
 * as "not our user".
 */
#include <PrivateSockets.h>

#include <SystemCalls.h>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

status_t make_socket_address(const std::string& path, sockaddr_un* address)
{
	*address = {};
	address->sun_family = AF_UNIX;
	// An equal size is refused too, as the terminating NUL needs a byte.
	if (path.size() >= sizeof(address->sun_path))
		return B_NAME_TOO_LONG;
	memcpy(address->sun_path, path.c_str(), path.size() + 1);
	return B_OK;
}

status_t send_all(int socket, const void* data, size_t size)
{
	const char* bytes = static_cast<const char*>(data);
	while (size > 0) {
		ssize_t sent = sys::retried([&] { return sys::send(socket, bytes, size, MSG_NOSIGNAL); });
		// A result of 0 sets no errno, so EIO stands in and the loop ends.
		if (sent <= 0)
			return status_from_errno(sent < 0 ? errno : EIO);
		bytes += sent;
		size -= sent;
	}
	return B_OK;
}

bool peer_is_our_user(int socket)
{
	ucred credentials;
	socklen_t length = sizeof(credentials);
	if (sys::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
		return false;
	return credentials.uid == getuid();
}
