// Unix sockets private to the user: the directory they live in, their
// addresses and who is at the other end. The launch channel and the
// detection service both keep their sockets this way.
#pragma once

#include <SupportDefs.h>

#include <string>
#include <sys/un.h>

// Makes the directory when it is missing and accepts it only when it is
// ours alone: a directory, not a link, owned by this user and closed to
// everybody else (B_NOT_ALLOWED otherwise).
status_t prepare_private_directory(const std::string& path);

// The private directory `leaf` in the user's runtime directory
// ($XDG_RUNTIME_DIR), prepared as above; B_NAME_NOT_FOUND when the user has
// no runtime directory.
status_t get_runtime_directory(const char* leaf, std::string* path);

// The address of the socket at `path`; B_NAME_TOO_LONG when it does not fit.
status_t make_socket_address(const std::string& path, sockaddr_un* address);

// Whether the process at the other end of a connected socket runs as this
// user (SO_PEERCRED).
bool peer_is_our_user(int socket);
