#include "FilesInside.h"

#include <Directory.h>
#include <Entry.h>
#include <Errors.h>
#include <SystemCalls.h>

#include <algorithm>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr int kOpenFolder = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

struct Listing {
	std::vector<std::string> files;
	std::vector<std::string> folders;
};

std::string path_below(const std::string& folder, const std::string& name)
{
	return folder == "/" ? "/" + name : folder + "/" + name;
}

// What an entry is, a link's own kind: S_IFREG, S_IFDIR, or another.
mode_t entry_kind(int folderFd, const struct dirent* entry)
{
	switch (entry->d_type) {
		case DT_REG:
			return S_IFREG;
		case DT_DIR:
			return S_IFDIR;
		case DT_UNKNOWN:
			break;
		default:
			return 0;
	}
	// Some file systems leave the kind to a look of its own.
	struct stat status;
	if (sys::fstatat(folderFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
		return 0;
	return status.st_mode & S_IFMT;
}

// The folder's files and folders that are not hidden, each list in name
// order; `folderFd` stays open for the folders below.
status_t list_folder(int folderFd, Listing* listing)
{
	status_t status = for_each_entry(folderFd, [&](const dirent& entry) {
		// A dot starts the hidden names, "." and ".." among them.
		if (entry.d_name[0] == '.')
			return;
		const mode_t kind = entry_kind(folderFd, &entry);
		if (kind == S_IFREG)
			listing->files.push_back(entry.d_name);
		else if (kind == S_IFDIR)
			listing->folders.push_back(entry.d_name);
	});
	std::sort(listing->files.begin(), listing->files.end());
	std::sort(listing->folders.begin(), listing->folders.end());
	return status;
}

status_t add_refs(int folderFd, const std::string& path, const std::vector<std::string>& files,
	BMessage* refs)
{
	struct stat folder;
	if (sys::fstat(folderFd, &folder) != 0)
		return status_from_errno(errno);
	for (const std::string& name : files) {
		entry_ref ref(folder.st_dev, folder.st_ino, name.c_str());
		status_t status = ref.set_directory_path(path.c_str());
		if (status == B_OK)
			status = refs->AddRef("refs", &ref);
		if (status != B_OK)
			return status;
	}
	return B_OK;
}

// Each folder below is opened from its parent's descriptor, never by a path
// that a link put in the way could lead elsewhere.
status_t add_inside(int folderFd, const std::string& path, BMessage* refs,
	const UnreadFolder& unread)
{
	Listing listing;
	status_t status = list_folder(folderFd, &listing);
	if (status == B_OK)
		status = add_refs(folderFd, path, listing.files, refs);
	if (status != B_OK)
		return status;
	for (const std::string& name : listing.folders) {
		const std::string below = path_below(path, name);
		const int fd = sys::openat(folderFd, name.c_str(), kOpenFolder);
		const status_t belowStatus = fd < 0
			? status_from_errno(errno) : add_inside(fd, below, refs, unread);
		if (fd >= 0)
			sys::close(fd);
		if (belowStatus != B_OK)
			unread(below.c_str(), belowStatus);
	}
	return B_OK;
}

// Why the folder could not be opened; a link, which O_DIRECTORY refuses as
// no folder before O_NOFOLLOW as a link, is named as what it is.
status_t refusal(const std::string& path)
{
	const int error = errno;
	struct stat status;
	if (error == ENOTDIR && sys::fstatat(AT_FDCWD, path.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0
		&& S_ISLNK(status.st_mode))
		return B_LINK_LIMIT;
	return status_from_errno(error);
}

}  // namespace

status_t add_files_inside(const char* folder, BMessage* refs, const UnreadFolder& unread)
{
	entry_ref ref;
	status_t status = get_ref_for_path(folder, &ref);
	if (status != B_OK)
		return status;
	const std::string path = path_below(ref.directory_path(), ref.name);
	const int fd = sys::open(path.c_str(), kOpenFolder);
	if (fd < 0)
		return refusal(path);
	status = add_inside(fd, path, refs, unread);
	sys::close(fd);
	return status;
}
