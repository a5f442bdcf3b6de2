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
