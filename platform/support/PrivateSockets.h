// Unix sockets private to the user: their addresses and who is at the other
// end. The launch channel and the detection service both keep their sockets
// this way, in a directory of RuntimeDirectory.h.
#pragma once

#include <SupportDefs.h>

#include <string>
#include <sys/un.h>

// The address of the socket at `path`; B_NAME_TOO_LONG when it does not fit.
status_t make_socket_address(const std::string& path, sockaddr_un* address);

// Whether the process at the other end of a connected socket runs as this
// user (SO_PEERCRED).
bool peer_is_our_user(int socket);

// Sends all of `size` bytes on a connected socket, through interrupting
// signals. MSG_NOSIGNAL: a peer that died must not take the sender with it.
status_t send_all(int socket, const void* data, size_t size);
