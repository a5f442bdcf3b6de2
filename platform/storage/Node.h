// BNode: a file held open by descriptor, and its attributes.
//
// Attributes are extended attributes as AttributeFormat.h lays them out,
// which mimeset's client writes too: "user.NAME" holds the raw value, so
// `getfattr -n user.NAME` shows exactly what was written, and
// "user.NAME#type" its type code; an attribute written by another program
// has none and reads as B_RAW_TYPE.
// Where the file system keeps no user attributes (ENOTSUP), the platform
// keeps them for it (AttributeStore.h): values and type codes read back
// alike, for as long as the volume stays mounted and the file unchanged.
//
// Threading: SetTo(), AdoptDescriptor() and Unset() need the node to
// themselves; the other calls may run on several threads at once, each a
// few calls on the one descriptor. A value and its type code are two
// attributes, so a reader may see one written and not yet the other. Lock()
// is the opening's, not a thread's: threads sharing a node share its lock,
// while two nodes of one file, in one process or two, exclude each other.
#pragma once

#include <StorageDefs.h>

#include <string>

struct entry_ref;
struct stat;
class BEntry;
class BVolume;

class BNode {
public:
	BNode();
	BNode(const entry_ref* ref);
	BNode(const char* path);
	BNode(const BNode&) = delete;
	BNode& operator=(const BNode&) = delete;
	virtual ~BNode();

	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const char* path);
	// Linux: takes over a descriptor that the caller opened and checked
	// itself, so that the node is that very file; the node closes it.
	status_t AdoptDescriptor(int fd);
	virtual void Unset();
	status_t InitCheck() const { return fStatus; }

	// The node held open, wherever its names have gone since.
	status_t GetNodeRef(node_ref* ref) const;

	status_t GetAttrInfo(const char* name, attr_info* info) const;
	ssize_t ReadAttr(const char* name, type_code type, off_t offset, void* buffer,
		size_t length) const;
	ssize_t WriteAttr(const char* name, type_code type, off_t offset, const void* buffer,
		size_t length);
	status_t RemoveAttr(const char* name);

	// Commits the node's data and attributes to the volume.
	status_t Sync();
	// The volume the node lies on.
	status_t GetVolume(BVolume* volume) const;

	// An advisory lock on the file, held until Unlock() or until the node is
	// closed, also when its process dies: B_BUSY while another node holds it.
	status_t Lock();
	status_t Unlock();

	// Linux: the open descriptor, or -1.
	int Descriptor() const { return fFd; }

protected:
	status_t _AttributeKeys(const char* name, std::string* value, std::string* type) const;
	// The open file's status, or why there is none.
	status_t _Stat(struct stat* status) const;

	// Opens the leaf of a ref without following a link at it.
	status_t _Open(const entry_ref* ref, int flags, mode_t mode = 0);
	status_t _Open(const char* path, int flags, mode_t mode = 0);

	int fFd;
	status_t fStatus;
};
