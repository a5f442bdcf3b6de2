// Which file a node is, as a record kept for later can tell it again: its
// device and inode, and when it was made, since an inode number that a
// deleted file frees is given at once to the next file made (ext4 does).
#pragma once

#include <SupportDefs.h>

class BEntry;
class BNode;

struct node_identity {
	dev_t device = 0;
	ino_t node = 0;
	// Nanoseconds since the epoch; 0 where the file system keeps no birth time.
	int64 birth = 0;

	// Whether `other` is the same file; a birth time counts where both have one.
	bool Matches(const node_identity& other) const
	{
		return device == other.device && node == other.node
			&& (birth == 0 || other.birth == 0 || birth == other.birth);
	}
};

// The open node's identity.
status_t get_node_identity(const BNode* node, node_identity* identity);
// The identity of what bears the entry's name now; a link's own.
status_t get_entry_identity(const BEntry* entry, node_identity* identity);
