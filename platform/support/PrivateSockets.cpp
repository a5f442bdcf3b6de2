#include <PrivateSockets.h>

#include <SystemCalls.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

status_t prepare_private_directory(const std::string& path)
{
	if (sys::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
		return status_from_errno(errno);
	struct stat status;
	if (sys::fstatat(AT_FDCWD, path.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
		return status_from_errno(errno);
	if (!S_ISDIR(status.st_mode) || status.st_uid != getuid() || (status.st_mode & 077) != 0)
		return B_NOT_ALLOWED;
	return B_OK;
}

status_t get_runtime_directory(const char* leaf, std::string* path)
{
	const char* runtime = getenv("XDG_RUNTIME_DIR");
	if (runtime == nullptr || runtime[0] == '\0')
		return B_NAME_NOT_FOUND;
	*path = std::string(runtime) + "/" + leaf;
	return prepare_private_directory(*path);
}

status_t make_socket_address(const std::string& path, sockaddr_un* address)
{
	*address = {};
	address->sun_family = AF_UNIX;
	if (path.size() >= sizeof(address->sun_path))
		return B_NAME_TOO_LONG;
	memcpy(address->sun_path, path.c_str(), path.size() + 1);
	return B_OK;
}

bool peer_is_our_user(int socket)
{
	ucred credentials;
	socklen_t length = sizeof(credentials);
	if (getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
		return false;
	return credentials.uid == getuid();
}
