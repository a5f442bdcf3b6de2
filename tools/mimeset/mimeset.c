/* mimeset: gives a file that has no type the type its content shows.
 *
 * It runs once for every file corrected, so this part is small: a C program
 * linked statically with musl, which starts in a third of the time a glibc
 * program takes. It hands the open file to the user's detection service
 * (tools/detector), which keeps libmagic loaded, and writes the type the
 * service names in the storage kit's format (AttributeFormat.h), as the
 * kit writes a MIME string attribute. Whatever else comes up, it becomes
 * mimeset-alone (the same arguments, the same process), which detects by
 * itself and says what went wrong: a usage error, a file it cannot open or
 * that is not a regular file, attributes it cannot read or write this way
 * (a volume without extended attributes, where the platform keeps them),
 * no service (then mimeset-alone starts one for the next file), or a
 * service that is slow, refuses, dies or answers nonsense. In a tree built
 * for tests, so does a run with the platform's fault table armed
 * (TAILWRIGHT_FAULTS), whose faults are those of mimeset-alone's calls; it
 * starts the service too, should there be none.
 * Exit status: as mimeset-alone's. */
#define _GNU_SOURCE
#include "DetectorName.h"

#include <AttributeFormat.h>

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

enum outcome { DONE, ALONE, ALONE_STARTING_SERVICE };

/* The directory this program is in, with its slash; false when unknown. */
static bool own_directory(char* directory, size_t size)
{
	ssize_t length = readlink("/proc/self/exe", directory, size - 1);
	if (length <= 0)
		return false;
	directory[length] = '\0';
	char* slash = strrchr(directory, '/');
	if (slash == NULL)
		return false;
	slash[1] = '\0';
	return true;
}

/* A connection to the service of the detector beside this program. */
static enum outcome connect_to_service(const char* directory, int* connection)
{
	const char* runtime = getenv("XDG_RUNTIME_DIR");
	char program[PATH_MAX];
	char name[32];
	if (runtime == NULL || runtime[0] != '/'
		|| snprintf(program, sizeof(program), "%s%s", directory, DETECTOR_PROGRAM)
			>= (int)sizeof(program)
		|| detector_socket_name(program, name, sizeof(name)) != 0) {
		return ALONE;
	}
	struct sockaddr_un address = {.sun_family = AF_UNIX};
	if (snprintf(address.sun_path, sizeof(address.sun_path), "%s/%s/%s.socket", runtime,
			DETECTOR_PROGRAM, name) >= (int)sizeof(address.sun_path)) {
		return ALONE;
	}
	*connection = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
	if (*connection < 0)
		return ALONE;
	/* A Unix socket connects at once or not at all: EAGAIN is a full backlog. */
	if (connect(*connection, (struct sockaddr*)&address, sizeof(address)) != 0)
		return errno == ENOENT || errno == ECONNREFUSED ? ALONE_STARTING_SERVICE : ALONE;
	struct ucred peer;
	socklen_t length = sizeof(peer);
	if (getsockopt(*connection, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0
		|| length != sizeof(peer) || peer.uid != getuid()) {
		return ALONE;
	}
	return DONE;
}

static bool send_request(int connection, int fd)
{
	struct iovec bytes = {(void*)DETECTOR_REQUEST, DETECTOR_REQUEST_SIZE};
	union {
		char bytes[CMSG_SPACE(sizeof(int))];
		struct cmsghdr header;
	} control;
	memset(&control, 0, sizeof(control));
	struct msghdr message = {.msg_iov = &bytes, .msg_iovlen = 1,
		.msg_control = control.bytes, .msg_controllen = sizeof(control.bytes)};
	struct cmsghdr* header = CMSG_FIRSTHDR(&message);
	header->cmsg_level = SOL_SOCKET;
	header->cmsg_type = SCM_RIGHTS;
	header->cmsg_len = CMSG_LEN(sizeof(int));
	memcpy(CMSG_DATA(header), &fd, sizeof(int));
	return sendmsg(connection, &message, MSG_NOSIGNAL | MSG_DONTWAIT)
		== DETECTOR_REQUEST_SIZE;
}

/* A name the service gives is one libmagic gave and the database checked;
 * this only keeps a broken answer from becoming an attribute. */
static bool plausible_type(const char* type, size_t length)
{
	const char* slash = memchr(type, '/', length);
	if (slash == NULL || slash == type || slash == type + length - 1)
		return false;
	for (size_t i = 0; i < length; i++) {
		if (type[i] <= ' ' || type[i] >= 0x7F)
			return false;
	}
	return true;
}

/* The answer, within the patience: `type` holds the type and its NUL, or
 * is empty when the content names no format. */
static bool receive_answer(int connection, char* type, size_t* length)
{
	struct pollfd readable = {connection, POLLIN, 0};
	int ready;
	while ((ready = poll(&readable, 1, DETECTOR_PATIENCE_MS)) < 0 && errno == EINTR)
		;
	if (ready != 1)
		return false;
	char answer[1 + DETECTOR_MAX_TYPE_LENGTH + 1];
	struct iovec bytes = {answer, sizeof(answer)};
	struct msghdr message = {.msg_iov = &bytes, .msg_iovlen = 1};
	ssize_t received = recvmsg(connection, &message, MSG_DONTWAIT);
	if (received < 1 || (message.msg_flags & MSG_TRUNC) != 0
		|| received > 1 + DETECTOR_MAX_TYPE_LENGTH) {
		return false;
	}
	if (answer[0] == DETECTOR_NO_TYPE && received == 1) {
		*length = 0;
		return true;
	}
	if (answer[0] != DETECTOR_TYPED || !plausible_type(answer + 1, received - 1))
		return false;
	*length = received;
	memcpy(type, answer + 1, received - 1);
	type[received - 1] = '\0';
	return true;
}

/* The type and its NUL (`length` counts it). Both keys or neither: a value
 * left without its key would read as raw bytes. */
static bool write_type(int fd, const char* type, size_t length)
{
	if (fsetxattr(fd, FILE_TYPE_KEY, type, length, 0) != 0)
		return false;
	if (fsetxattr(fd, FILE_TYPE_TYPE_KEY, MIME_STRING_TYPE_CODE_BYTES,
			ATTRIBUTE_TYPE_CODE_SIZE, 0) == 0) {
		return true;
	}
	fremovexattr(fd, FILE_TYPE_TYPE_KEY);
	fremovexattr(fd, FILE_TYPE_KEY);
	return false;
}

/* The type the service finds, written to the file at `path`. */
static enum outcome type_through_service(const char* directory, const char* path)
{
	int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
	struct stat status;
	if (fd < 0 || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size == 0)
		return ALONE;
	if (fgetxattr(fd, FILE_TYPE_KEY, NULL, 0) >= 0)
		return DONE;
	if (errno != ENODATA)
		return ALONE;
	int connection = -1;
	enum outcome outcome = connect_to_service(directory, &connection);
	char type[DETECTOR_MAX_TYPE_LENGTH + 1];
	size_t length = 0;
	if (outcome == DONE
		&& (!send_request(connection, fd) || !receive_answer(connection, type, &length)
			|| (length > 0 && !write_type(fd, type, length)))) {
		outcome = ALONE;
	}
	if (connection >= 0)
		close(connection);
	close(fd);
	return outcome;
}

/* Whether the test's faults are armed: they are mimeset-alone's. */
static bool faults_armed(void)
{
#if TW_FAULT_HOOKS
	return getenv("TAILWRIGHT_FAULTS") != NULL;
#else
	return false;
#endif
}

int main(int argc, char** argv)
{
	char directory[PATH_MAX];
	if (!own_directory(directory, sizeof(directory))) {
		fprintf(stderr, "mimeset: cannot tell where it is installed (/proc/self/exe): %s\n",
			strerror(errno));
		return 1;
	}
	enum outcome outcome = ALONE;
	if (faults_armed())
		outcome = ALONE_STARTING_SERVICE;
	else if (argc == 2)
		outcome = type_through_service(directory, argv[1]);
	if (outcome == DONE)
		return 0;

	char alone[PATH_MAX];
	if (snprintf(alone, sizeof(alone), "%smimeset-alone", directory) >= (int)sizeof(alone))
		return 1;
	char startService[] = "--start-service";
	char* arguments[argc + 2];
	int count = 0;
	arguments[count++] = argv[0];
	if (outcome == ALONE_STARTING_SERVICE)
		arguments[count++] = startService;
	for (int i = 1; i < argc; i++)
		arguments[count++] = argv[i];
	arguments[count] = NULL;
	execv(alone, arguments);
	fprintf(stderr, "mimeset: cannot run %s: %s\n", alone, strerror(errno));
	return 1;
}
