/*
 * Fills a node_identity from one statx call, made either on a node's open descriptor or on an
 * entry's name within its directory.
 */
#include <NodeIdentity.h>

#include <Entry.h>
#include <Node.h>
#include <SystemCalls.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

static status_t identity_at(int directoryFd, const char* path, int flags,
	node_identity* identity)
{
	struct statx status;
	if (sys::statx(directoryFd, path, flags | AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME,
			&status) != 0) {
		return status_from_errno(errno);
	}
	identity->device = makedev(status.stx_dev_major, status.stx_dev_minor);
	identity->node = static_cast<ino_t>(status.stx_ino);
	// The mask tells whether the file system supplied a birth time. 2 s and 5 ns become
	// 2000000005.
	identity->birth = (status.stx_mask & STATX_BTIME) != 0
		? status.stx_btime.tv_sec * int64(1000000000) + status.stx_btime.tv_nsec : 0;
	return B_OK;
}

status_t get_node_identity(const BNode* node, node_identity* identity)
{
	if (node == nullptr || identity == nullptr)
		return B_BAD_VALUE;
	if (node->InitCheck() != B_OK)
		return node->InitCheck();
	// With AT_EMPTY_PATH the empty path means the descriptor itself, so a node renamed since it
	// was opened is still found.
	return identity_at(node->Descriptor(), "", AT_EMPTY_PATH, identity);
}

status_t get_entry_identity(const BEntry* entry, node_identity* identity)
{
	if (entry == nullptr || identity == nullptr)
		return B_BAD_VALUE;
	if (entry->InitCheck() != B_OK)
		return entry->InitCheck();
	return identity_at(entry->DirectoryFd(), entry->Name(), 0, identity);
}
