/*
 * Names a file system entry by its directory and a leaf, so that the entry itself need not exist.
 * get_ref_for_path turns a path into an entry_ref with the directory's device, inode and resolved
 * path. BEntry opens that directory through open_ref_directory, which checks that the path still
 * leads to the same inode, and then keeps the descriptor. Later calls reach the leaf relative to
 * that descriptor, so renaming the directory does not lose the entry. fStatus tells whether
 * descriptor and ref may be used.
 */
#include <Entry.h>

#include <NonReplacingRename.h>
#include <Path.h>
#include <SystemCalls.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>

// Copies before it frees, so a failed copy leaves the slot as it was, and `text` may even be the
// slot's own string. A null `text` clears the slot.
static status_t replace_text(char** slot, const char* text)
{
	char* copy = nullptr;
	if (text != nullptr && (copy = strdup(text)) == nullptr)
		return B_NO_MEMORY;
	free(*slot);
	*slot = copy;
	return B_OK;
}

entry_ref::entry_ref()
	:
	device(-1),
	directory(-1),
	name(nullptr),
	fDirectoryPath(nullptr)
{
}

entry_ref::entry_ref(dev_t device, ino_t directory, const char* name)
	:
	device(device),
	directory(directory),
	name(nullptr),
	fDirectoryPath(nullptr)
{
	// A constructor cannot return the status: a name that could not be copied stays null, which
	// complete_ref checks for.
	set_name(name);
}

entry_ref::entry_ref(const entry_ref& other)
	:
	entry_ref()
{
	*this = other;
}

entry_ref& entry_ref::operator=(const entry_ref& other)
{
	if (this != &other) {
		device = other.device;
		directory = other.directory;
		replace_text(&name, other.name);
		replace_text(&fDirectoryPath, other.fDirectoryPath);
	}
	return *this;
}

entry_ref::~entry_ref()
{
	free(name);
	free(fDirectoryPath);
}

status_t entry_ref::set_name(const char* newName)
{
	return replace_text(&name, newName);
}

status_t entry_ref::set_directory_path(const char* path)
{
	return replace_text(&fDirectoryPath, path);
}

// The remembered directory path is left out: refs that reached one directory by different paths
// are equal.
bool entry_ref::operator==(const entry_ref& other) const
{
	if (device != other.device || directory != other.directory)
		return false;
	if (name == nullptr || other.name == nullptr)
		return name == other.name;
	return strcmp(name, other.name) == 0;
}

// A name that stands for one entry inside a directory, and only that.
static bool is_plain_leaf(const char* name)
{
	return name != nullptr && name[0] != '\0' && strchr(name, '/') == nullptr
		&& strcmp(name, ".") != 0 && strcmp(name, "..") != 0;
}

// The root has no leaf in a parent; its ref is "." inside itself.
static bool is_ref_leaf(const char* name)
{
	return is_plain_leaf(name) || (name != nullptr && strcmp(name, ".") == 0);
}

static bool is_dot_or_dot_dot(const std::string& leaf)
{
	return leaf == "." || leaf == "..";
}

static status_t resolve_path(const std::string& path, std::string* resolved)
{
	char buffer[PATH_MAX];
	if (sys::realpath(path.c_str(), buffer) == nullptr)
		return status_from_errno(errno);
	// Assigned only after realpath is done, since callers pass one string as both input and
	// output.
	resolved->assign(buffer);
	return B_OK;
}

// Only puts the working directory in front: "docs/a" in /home becomes "/home/docs/a". Links and
// dots are left for resolve_path.
static status_t absolute_path(const char* path, std::string* absolute)
{
	if (path[0] == '/') {
		absolute->assign(path);
		return B_OK;
	}
	char buffer[PATH_MAX];
	if (sys::getcwd(buffer, sizeof(buffer)) == nullptr)
		return status_from_errno(errno);
	absolute->assign(buffer).append("/").append(path);
	return B_OK;
}

// The ref with its directory's path, into `ref` only when all of it is there.
static status_t complete_ref(const entry_ref& from, const std::string& directory,
	entry_ref* ref)
{
	entry_ref result(from);
	if (result.set_directory_path(directory.c_str()) != B_OK || result.name == nullptr)
		return B_NO_MEMORY;
	*ref = result;
	return ref->name != nullptr && ref->directory_path() != nullptr ? B_OK : B_NO_MEMORY;
}

// Resolves the directory but normally not the leaf, so the ref can name a symbolic link itself or
// an entry that is yet to be made.
status_t get_ref_for_path(const char* path, entry_ref* ref)
{
	if (path == nullptr || path[0] == '\0' || ref == nullptr)
		return B_BAD_VALUE;
	std::string absolute;
	status_t status = absolute_path(path, &absolute);
	if (status != B_OK)
		return status;

	// A trailing slash, "." or ".." names a directory by way of others:
	// resolve the whole path to find which one.
	size_t slash = absolute.find_last_of('/');
	if (slash == absolute.size() - 1 || is_dot_or_dot_dot(absolute.substr(slash + 1))) {
		if ((status = resolve_path(absolute, &absolute)) != B_OK)
			return status;
		slash = absolute.find_last_of('/');
	}
	// "/etc/hosts" splits into "/etc" and "hosts". In "/hosts" the slash is at 0, where substr
	// would give an empty directory, hence the "/". The root itself leaves an empty leaf, which
	// becomes ".".
	std::string leaf = absolute.substr(slash + 1);
	std::string directory = slash == 0 ? "/" : absolute.substr(0, slash);
	if (leaf.empty())
		leaf = ".";
	if (leaf.size() >= static_cast<size_t>(B_FILE_NAME_LENGTH))
		return B_NAME_TOO_LONG;

	if ((status = resolve_path(directory, &directory)) != B_OK)
		return status;
	struct stat directoryStatus;
	if (sys::fstatat(AT_FDCWD, directory.c_str(), &directoryStatus, 0) != 0)
		return status_from_errno(errno);
	// realpath also accepts a plain file, so "/etc/passwd/x" gets this far and is refused here.
	if (!S_ISDIR(directoryStatus.st_mode))
		return B_NOT_A_DIRECTORY;

	entry_ref result(directoryStatus.st_dev, directoryStatus.st_ino, leaf.c_str());
	return complete_ref(result, directory, ref);
}

// The caller owns the descriptor, which is set only on B_OK. A ref without a directory path cannot
// be opened, as device and inode alone do not lead to a directory.
status_t open_ref_directory(const entry_ref& ref, int* directoryFd)
{
	if (directoryFd == nullptr || !is_ref_leaf(ref.name))
		return B_BAD_VALUE;
	if (ref.directory_path() == nullptr)
		return B_NO_INIT;
	// O_PATH needs no read permission on the directory, and the descriptor still serves the *at
	// calls.
	int fd = sys::open(ref.directory_path(), O_PATH | O_DIRECTORY | O_CLOEXEC);
	if (fd < 0)
		return status_from_errno(errno);
	struct stat status;
	if (sys::fstat(fd, &status) != 0) {
		// Kept because close may change errno.
		int error = errno;
		sys::close(fd);
		return status_from_errno(error);
	}
	// Moved away or replaced: the directory the ref meant is not there.
	if (status.st_dev != ref.device || status.st_ino != ref.directory) {
		sys::close(fd);
		return B_ENTRY_NOT_FOUND;
	}
	*directoryFd = fd;
	return B_OK;
}

// Where an open directory is now, renames since it was opened included.
static status_t current_directory_path(int fd, std::string* path)
{
	struct stat status;
	if (sys::fstat(fd, &status) != 0)
		return status_from_errno(errno);
	// A directory deleted while open has no links left, and /proc would give its old path with "
	// (deleted)" appended.
	if (status.st_nlink == 0)
		return B_ENTRY_NOT_FOUND;
	char link[32];
	snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
	char buffer[PATH_MAX];
	ssize_t length = sys::readlink(link, buffer, sizeof(buffer));
	if (length < 0)
		return status_from_errno(errno);
	// readlink cuts a long path without an error, so a full buffer may hold only part of it.
	if (static_cast<size_t>(length) == sizeof(buffer))
		return B_NAME_TOO_LONG;
	// Outside the tree this process sees, as after a change of root.
	if (length == 0 || buffer[0] != '/')
		return B_ENTRY_NOT_FOUND;
	path->assign(buffer, length);
	return B_OK;
}

BEntry::BEntry()
	:
	fDirectoryFd(-1),
	fStatus(B_NO_INIT)
{
}

BEntry::BEntry(const entry_ref* ref, bool traverse)
	:
	BEntry()
{
	SetTo(ref, traverse);
}

BEntry::BEntry(const char* path, bool traverse)
	:
	BEntry()
{
	SetTo(path, traverse);
}

BEntry::BEntry(const BEntry& other)
	:
	BEntry()
{
	*this = other;
}

BEntry& BEntry::operator=(const BEntry& other)
{
	if (this == &other)
		return *this;
	Unset();
	// An entry that is not set up has no descriptor to duplicate; its status is taken over
	// instead.
	if (other.fStatus != B_OK) {
		fStatus = other.fStatus;
		return *this;
	}
	// Each entry closes its descriptor in Unset, so two must not share one.
	fDirectoryFd = sys::dup(other.fDirectoryFd);
	if (fDirectoryFd < 0) {
		fStatus = status_from_errno(errno);
		return *this;
	}
	fRef = other.fRef;
	fStatus = B_OK;
	return *this;
}

BEntry::~BEntry()
{
	Unset();
}

status_t BEntry::SetTo(const entry_ref* ref, bool traverse)
{
	Unset();
	if (ref == nullptr)
		return fStatus = B_BAD_VALUE;
	return fStatus = _SetFromRef(*ref, traverse);
}

status_t BEntry::SetTo(const char* path, bool traverse)
{
	Unset();
	entry_ref ref;
	status_t status = get_ref_for_path(path, &ref);
	if (status != B_OK)
		return fStatus = status;
	return fStatus = _SetFromRef(ref, traverse);
}

void BEntry::Unset()
{
	if (fDirectoryFd >= 0)
		sys::close(fDirectoryFd);
	fDirectoryFd = -1;
	fRef = entry_ref();
	fStatus = B_NO_INIT;
}

status_t BEntry::_SetFromRef(const entry_ref& ref, bool traverse)
{
	int directoryFd = -1;
	status_t status = open_ref_directory(ref, &directoryFd);
	if (status != B_OK)
		return status;
	struct stat leafStatus;
	// A leaf that cannot be looked up counts as no link: an entry may name something that does not
	// exist, and Exists tells the difference.
	bool isLink = sys::fstatat(directoryFd, ref.name, &leafStatus, AT_SYMLINK_NOFOLLOW) == 0
		&& S_ISLNK(leafStatus.st_mode);
	if (traverse && isLink) {
		// The target's own path, all links resolved, has no link for a leaf.
		char link[PATH_MAX];
		// Going through the descriptor resolves the link in the directory that was just checked,
		// even if it is renamed meanwhile. A link whose target is missing makes realpath fail, and
		// SetTo with it.
		snprintf(link, sizeof(link), "/proc/self/fd/%d/%s", directoryFd, ref.name);
		std::string target;
		status = resolve_path(link, &target);
		sys::close(directoryFd);
		entry_ref targetRef;
		if (status == B_OK)
			status = get_ref_for_path(target.c_str(), &targetRef);
		// The target is already free of links, so passing false ends the recursion after one step.
		return status == B_OK ? _SetFromRef(targetRef, false) : status;
	}
	fRef = ref;
	fDirectoryFd = directoryFd;
	// Unset left the name null and open_ref_directory refused a null one, so null here means the
	// copy failed. The descriptor is already in fDirectoryFd, where Unset will close it.
	if (fRef.name == nullptr)
		return B_NO_MEMORY;
	return B_OK;
}

// Looks at the leaf itself, so a link whose target is gone still exists.
bool BEntry::Exists() const
{
	struct stat status;
	return fStatus == B_OK
		&& sys::fstatat(fDirectoryFd, fRef.name, &status, AT_SYMLINK_NOFOLLOW) == 0;
}

// The ref carries the directory's path as it is now, so that it resolves
// even after the directory was renamed while the entry held it open.
status_t BEntry::GetRef(entry_ref* ref) const
{
	if (fStatus != B_OK)
		return fStatus;
	if (ref == nullptr)
		return B_BAD_VALUE;
	std::string directory;
	status_t status = current_directory_path(fDirectoryFd, &directory);
	if (status != B_OK)
		return status;
	return complete_ref(fRef, directory, ref);
}

status_t BEntry::GetPath(BPath* path) const
{
	if (path == nullptr)
		return B_BAD_VALUE;
	return path->SetTo(this);
}

status_t BEntry::GetName(char* buffer) const
{
	if (fStatus != B_OK)
		return fStatus;
	if (buffer == nullptr)
		return B_BAD_VALUE;
	size_t length = strlen(fRef.name);
	// The caller's buffer must hold B_FILE_NAME_LENGTH bytes, as the longest name let through
	// fills it with its NUL.
	if (length >= static_cast<size_t>(B_FILE_NAME_LENGTH))
		return B_NAME_TOO_LONG;
	memcpy(buffer, fRef.name, length + 1);
	return B_OK;
}

status_t BEntry::GetNodeRef(node_ref* ref) const
{
	if (fStatus != B_OK)
		return fStatus;
	if (ref == nullptr)
		return B_BAD_VALUE;
	struct stat status;
	if (sys::fstatat(fDirectoryFd, fRef.name, &status, AT_SYMLINK_NOFOLLOW) != 0)
		return status_from_errno(errno);
	ref->device = status.st_dev;
	ref->node = status.st_ino;
	return B_OK;
}

status_t BEntry::Rename(const char* name, bool clobber)
{
	if (fStatus != B_OK)
		return fStatus;
	// A name with a slash could move the entry to another directory while fDirectoryFd stayed on
	// the old one.
	if (!is_plain_leaf(name))
		return B_BAD_VALUE;
	if (strlen(name) >= static_cast<size_t>(B_FILE_NAME_LENGTH))
		return B_NAME_TOO_LONG;
	// The root's leaf is ".", which cannot be renamed.
	if (!is_plain_leaf(fRef.name))
		return B_NOT_ALLOWED;
	status_t status = B_OK;
	if (!clobber)
		status = rename_without_replacing(fDirectoryFd, fRef.name, name);
	else if (sys::renameat(fDirectoryFd, fRef.name, fDirectoryFd, name) != 0)
		status = status_from_errno(errno);
	if (status != B_OK)
		return status;
	// The ref has to follow, or later calls would look for the old name.
	return fRef.set_name(name);
}

status_t BEntry::Remove()
{
	if (fStatus != B_OK)
		return fStatus;
	if (!is_plain_leaf(fRef.name))
		return B_NOT_ALLOWED;
	// Without AT_REMOVEDIR this does not remove directories. The entry stays set afterwards and
	// still names the leaf.
	return sys::unlinkat(fDirectoryFd, fRef.name, 0) == 0 ? B_OK : status_from_errno(errno);
}
