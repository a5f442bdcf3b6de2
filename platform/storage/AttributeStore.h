// AttributeStore: the attributes of a node whose file system keeps no user
// extended attributes (vfat, exFAT, some FUSE and network file systems),
// kept by the platform, so that every program of the user, mimeset
// included, sees what another wrote.
//
// They live in the user's runtime directory (RuntimeDirectory.h, "attributes"),
// one file per node named after its device and inode: a flattened BMessage
// with the node's size, the mount it was seen through and, where the file
// system knows it, its birth time, all as they were when it was written,
// and each attribute under "attr:NAME" as its type code (the four bytes of
// a type key, AttributeFormat.h) and its value. A file whose node no
// longer matches belongs to another file that took the device and inode (a
// volume mounted again numbers its nodes anew, ext4 reuses a deleted
// file's inode), or to content of another size: it is never read, and the
// next write replaces it. Modification times are no guide: fusefat sets a
// file's to the time it is renamed. A node's file goes with its last
// attribute.
//
// The store is bounded for each volume (device): an index, "MAJ.MIN.index",
// lists the node files in the order they were made, and once it lists
// twice kKeptNodes of them the older ones go, so that a camera card of
// 100,000 photos leaves the newest kKeptNodes nodes' attributes in the
// size-limited runtime directory, not 100,000 files until logout. The rest
// goes with the runtime directory.
//
// Writers take the store's lock and replace a node's file whole by a rename;
// readers need no lock. Any thread may use it.
#pragma once

#include <StorageDefs.h>

#include <vector>

class BMessage;

class AttributeStore {
public:
	// The nodes of a volume whose attributes are sure to stay.
	static constexpr size_t kKeptNodes = 1024;

	// The open node's attributes.
	explicit AttributeStore(int fd) : fFd(fd) {}

	status_t GetInfo(const char* name, attr_info* info) const;
	// The whole value.
	status_t Read(const char* name, std::vector<char>* value) const;
	status_t Write(const char* name, type_code type, const void* data, size_t length);
	status_t Remove(const char* name);

private:
	struct Place;

	status_t _Find(const char* name, type_code* type, std::vector<char>* value) const;
	// Changes the node's attributes under the store's lock.
	template<typename Change> status_t _Change(Change change);

	int fFd;
};
