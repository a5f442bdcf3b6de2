// entry_ref names a file by device, directory and leaf name; BEntry is a
// handle on such a name that renames never replace anything through.
//
// Linux cannot open a directory by its inode, so a ref also carries the
// directory's path as it was when the ref was made. Every use checks that
// path against the device and inode: a directory moved or replaced since
// then gives a status, never another file.
//
// Threading: refs and entries are values, and a copy is independent (an
// entry's holds a duplicate of the directory's descriptor). Const calls may
// run on several threads at once; SetTo(), Unset(), Rename(), Remove() and
// assignment need the object to themselves. Entries in other threads or
// processes meet only in the file system, where no rename replaces a file.
#pragma once

#include <StorageDefs.h>

class BPath;

struct entry_ref {
	entry_ref();
	entry_ref(dev_t device, ino_t directory, const char* name);
	entry_ref(const entry_ref& other);
	entry_ref& operator=(const entry_ref& other);
	~entry_ref();

	status_t set_name(const char* name);

	const char* directory_path() const { return fDirectoryPath; }
	status_t set_directory_path(const char* path);

	bool operator==(const entry_ref& other) const;
	bool operator!=(const entry_ref& other) const { return !(*this == other); }

	dev_t device;
	ino_t directory;
	char* name;

private:
	char* fDirectoryPath;
};

// The ref of a path; a relative path counts from the working directory.
// The directory part is resolved, the leaf is taken as it is, not followed,
// and need not exist yet. A trailing slash, "." or ".." is resolved first;
// the root is "." in itself.
status_t get_ref_for_path(const char* path, entry_ref* ref);

// Opens the directory a ref lies in, checked against the ref's device and
// inode; the caller closes the descriptor.
status_t open_ref_directory(const entry_ref& ref, int* directoryFd);

class BEntry {
public:
	BEntry();
	BEntry(const entry_ref* ref, bool traverse = false);
	BEntry(const char* path, bool traverse = false);
	BEntry(const BEntry& other);
	BEntry& operator=(const BEntry& other);
	~BEntry();

	status_t SetTo(const entry_ref* ref, bool traverse = false);
	status_t SetTo(const char* path, bool traverse = false);
	void Unset();
	status_t InitCheck() const { return fStatus; }

	bool Exists() const;
	status_t GetRef(entry_ref* ref) const;
	status_t GetPath(BPath* path) const;
	status_t GetName(char* buffer) const;  // at least B_FILE_NAME_LENGTH bytes
	// The node that bears the entry's name now; a link's own node.
	status_t GetNodeRef(node_ref* ref) const;

	// Renames within the entry's directory: `name` is a leaf. Without
	// clobber nothing is ever replaced, atomically. On success the entry
	// names the file under its new name.
	status_t Rename(const char* name, bool clobber = false);
	// Removes the name of a file (not a directory's) from its directory.
	status_t Remove();

	// Linux: the open directory the entry lies in, for the storage kit.
	int DirectoryFd() const { return fDirectoryFd; }
	const char* Name() const { return fRef.name; }

private:
	status_t _SetFromRef(const entry_ref& ref, bool traverse);

	entry_ref fRef;
	int fDirectoryFd;
	status_t fStatus;
};
