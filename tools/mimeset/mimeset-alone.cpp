// mimeset-alone: mimeset detecting by itself (mimeset.c hands the file to
// the user's detection service first, and runs this when the service does
// not answer).
//
// `mimeset-alone [--start-service] FILE` opens FILE itself, never a file a
// symbolic link points to, and only when it is a regular file. When the file has no type attribute
// yet, libmagic reads its content, the type is named as the freedesktop
// database names it (where libmagic names only a generic or container type,
// a second opinion may name a more specific one: detection/PolicyRules.cpp),
// and that name is written as the attribute, NUL-terminated. Content that
// names no format (empty files, plain text, unrecognised bytes) gets no
// type, so that a caller's "no type found" path applies. The content is only
// read. The service (tools/detector) runs the one detection of
// MagicDetector.h too, so the type is the same either way; with
// --start-service, given when mimeset found no service, one is started for
// the next file. It loads no more than it needs: the magic database and the
// aliases, and the database's own magic only where a second opinion is
// wanted.
// Exit status: 0 when done (a type written, one already there, or none
// found), 1 when the file cannot be examined or written, 2 for a usage error.

#include <DetachedStart.h>
#include <MagicDetector.h>

#include <Node.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// The path as one line of text, whatever bytes it holds.
static std::string printable(const char* path)
{
	std::string text;
	for (const unsigned char* c = reinterpret_cast<const unsigned char*>(path); *c != '\0'; c++) {
		if (*c >= ' ' && *c < 0x7F && *c != '\\') {
			text += static_cast<char>(*c);
			continue;
		}
		char escape[5];
		snprintf(escape, sizeof(escape), "\\x%02X", *c);
		text += escape;
	}
	return text;
}

static void fail(const char* path, const char* what, const char* why)
{
	fprintf(stderr, "mimeset: %s '%s': %s\n", what, printable(path).c_str(), why);
}

static const char* status_text(status_t status)
{
	switch (status) {
		case B_PERMISSION_DENIED: return strerror(EACCES);
		case B_NOT_ALLOWED: return strerror(EPERM);
		case B_DEVICE_FULL: return strerror(ENOSPC);
		case B_NOT_SUPPORTED: return "the file system keeps no attributes";
		case B_NO_MEMORY: return strerror(ENOMEM);
		default: return "unexpected error";
	}
}

// The descriptor of the regular file at `path` itself, or -1 after saying why.
static int open_regular_file(const char* path, struct stat* status)
{
	// O_NONBLOCK: a FIFO must not hold the opening until it is refused.
	int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
	if (fd < 0) {
		struct stat link;
		bool isLink = errno == ELOOP && lstat(path, &link) == 0 && S_ISLNK(link.st_mode);
		fail(path, "cannot open", isLink ? "it is a symbolic link" : strerror(errno));
		return -1;
	}
	if (fstat(fd, status) != 0 || !S_ISREG(status->st_mode)) {
		fail(path, "cannot type", "not a regular file");
		close(fd);
		return -1;
	}
	return fd;
}

// Whether the file has a type already; false with `error` set when the
// attributes cannot be read.
static bool has_type(const BNode& node, const char* path, bool* error)
{
	attr_info info;
	status_t status = node.GetAttrInfo(B_FILE_TYPE_ATTRIBUTE, &info);
	*error = status != B_OK && status != B_ENTRY_NOT_FOUND;
	if (*error)
		fail(path, "cannot read the attributes of", status_text(status));
	return status == B_OK;
}

static bool write_type(BNode* node, const char* path, const std::string& type)
{
	ssize_t written = node->WriteAttr(B_FILE_TYPE_ATTRIBUTE, B_MIME_STRING_TYPE, 0,
		type.c_str(), type.size() + 1);
	if (written < 0)
		fail(path, "cannot write the type of", status_text(static_cast<status_t>(written)));
	return written >= 0;
}

int main(int argc, char** argv)
{
	bool startService = argc == 3 && strcmp(argv[1], "--start-service") == 0;
	if (argc != 2 && !startService) {
		fprintf(stderr, "usage: mimeset FILE\n");
		return 2;
	}
	const char* path = argv[argc - 1];
	if (startService)
		StartDetectionService();

	struct stat status;
	int fd = open_regular_file(path, &status);
	if (fd < 0)
		return 1;
	// The attribute lands on the very file that was examined.
	BNode node;
	node.AdoptDescriptor(fd);

	bool error = false;
	if (has_type(node, path, &error) || error)
		return error ? 1 : 0;
	if (status.st_size == 0)
		return 0;

	std::string type;
	MagicDetector detector;
	DetectionFailure failure;
	if (detector.Detect(fd, &type, &failure) != B_OK) {
		fail(path, failure.what, failure.why.c_str());
		return 1;
	}
	if (type.empty())
		return 0;

	return write_type(&node, path, type) ? 0 : 1;
}
