// Limits, open modes, attribute names and info of the storage kit.
#pragma once

#include <AttributeFormat.h>
#include <SupportDefs.h>

constexpr int B_FILE_NAME_LENGTH = 256;
constexpr int B_PATH_NAME_LENGTH = 4096;
constexpr int B_ATTR_NAME_LENGTH = 256;

// Open modes of BFile::SetTo.
constexpr uint32 B_READ_ONLY = 0x0000;
constexpr uint32 B_WRITE_ONLY = 0x0001;
constexpr uint32 B_READ_WRITE = 0x0002;
constexpr uint32 B_FAIL_IF_EXISTS = 0x0100;
constexpr uint32 B_CREATE_FILE = 0x0200;
constexpr uint32 B_ERASE_FILE = 0x0400;
constexpr uint32 B_OPEN_AT_END = 0x0800;

// The attribute that holds a file's type: its MIME type, NUL-terminated.
constexpr char B_FILE_TYPE_ATTRIBUTE[] = FILE_TYPE_ATTRIBUTE_NAME;

struct attr_info {
	uint32 type;
	off_t size;
};

// A node by device and inode: which file an open node or an entry's name is.
struct node_ref {
	dev_t device = -1;
	ino_t node = -1;

	bool operator==(const node_ref& other) const
	{
		return device == other.device && node == other.node;
	}
	bool operator!=(const node_ref& other) const { return !(*this == other); }
};
