#include <AttributeStore.h>

#include <ByteOrder.h>
#include <File.h>
#include <Message.h>
#include <RuntimeDirectory.h>
#include <SystemCalls.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>

// As much as Linux lets one extended attribute hold.
static constexpr size_t kMaxValueSize = 65536;
static constexpr char kSizeField[] = "node:size";
static constexpr char kMountField[] = "node:mount";
static constexpr char kBirthField[] = "node:birth";
// Linux 6.8 numbers mounts once per boot; older ones reuse the numbers.
static constexpr unsigned int kUniqueMountId = 0x4000;

// Where a node's attributes are kept, and what tells the node from another
// that takes its device and inode later: its size, the mount it was seen
// through (a volume mounted again numbers its nodes anew) and, where the
// file system knows it, when it was made (ext4 gives a deleted file's
// inode to the next one).
struct AttributeStore::Place {
	std::string directory;
	std::string file;
	int64 size;
	int64 mount;
	int64 birth;

	status_t SetTo(int fd)
	{
		struct statx status;
		if (sys::statx(fd, "", AT_EMPTY_PATH, STATX_SIZE | STATX_INO | STATX_BTIME
				| STATX_MNT_ID | kUniqueMountId, &status) != 0) {
			return status_from_errno(errno);
		}
		status_t result = private_runtime_directory("attributes", &directory);
		if (result != B_OK)
			return result;
		char leaf[48];
		snprintf(leaf, sizeof(leaf), "/%x.%x-%llx", status.stx_dev_major, status.stx_dev_minor,
			static_cast<unsigned long long>(status.stx_ino));
		file = directory + leaf;
		size = static_cast<int64>(status.stx_size);
		mount = (status.stx_mask & (STATX_MNT_ID | kUniqueMountId)) != 0
			? static_cast<int64>(status.stx_mnt_id) : 0;
		birth = (status.stx_mask & STATX_BTIME) != 0
			? status.stx_btime.tv_sec * int64(1000000000) + status.stx_btime.tv_nsec : 0;
		return B_OK;
	}

	bool Matches(const BMessage& stamp) const
	{
		int64 keptSize, keptMount, keptBirth;
		return stamp.FindInt64(kSizeField, &keptSize) == B_OK && keptSize == size
			&& stamp.FindInt64(kMountField, &keptMount) == B_OK && keptMount == mount
			&& stamp.FindInt64(kBirthField, &keptBirth) == B_OK && keptBirth == birth;
	}

	// The attributes kept for this node, without the stamp: none when there
	// is no file or it belongs to another.
	status_t Load(BMessage* attributes) const
	{
		BFile in(file.c_str(), B_READ_ONLY);
		if (in.InitCheck() == B_ENTRY_NOT_FOUND)
			return B_OK;
		if (in.InitCheck() != B_OK)
			return in.InitCheck();
		if (attributes->Unflatten(&in) != B_OK || !Matches(*attributes))
			attributes->MakeEmpty();
		for (const char* field : {kSizeField, kMountField, kBirthField})
			attributes->RemoveName(field);
		return B_OK;
	}

	// Replaces the node's file whole, stamped, or removes it when no
	// attribute is left.
	status_t Save(BMessage* attributes) const
	{
		if (attributes->IsEmpty()) {
			if (sys::unlinkat(AT_FDCWD, file.c_str(), 0) != 0 && errno != ENOENT)
				return status_from_errno(errno);
			return B_OK;
		}
		std::string written = file + ".new";
		BFile out(written.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
		status_t status = out.InitCheck();
		if (status == B_OK)
			status = attributes->AddInt64(kSizeField, size);
		if (status == B_OK)
			status = attributes->AddInt64(kMountField, mount);
		if (status == B_OK)
			status = attributes->AddInt64(kBirthField, birth);
		if (status == B_OK)
			status = attributes->Flatten(&out);
		if (status == B_OK && sys::renameat(AT_FDCWD, written.c_str(), AT_FDCWD, file.c_str()) != 0)
			status = status_from_errno(errno);
		if (status != B_OK)
			sys::unlinkat(AT_FDCWD, written.c_str(), 0);
		return status;
	}
};

static std::string field_name(const char* name)
{
	return std::string("attr:") + name;
}

status_t AttributeStore::_Find(const char* name, type_code* type,
	std::vector<char>* value) const
{
	Place place;
	BMessage attributes;
	status_t status = place.SetTo(fFd);
	if (status == B_OK)
		status = place.Load(&attributes);
	const void* data;
	ssize_t size;
	if (status == B_OK)
		status = attributes.FindData(field_name(name).c_str(), B_RAW_TYPE, 0, &data, &size);
	// Too short to be ours: as if there were none.
	if (status == B_OK && size < 4)
		status = B_NAME_NOT_FOUND;
	if (status != B_OK)
		return status == B_NAME_NOT_FOUND ? B_ENTRY_NOT_FOUND : status;
	const auto* bytes = static_cast<const char*>(data);
	*type = static_cast<type_code>(read_big_endian(bytes, 4));
	if (value != nullptr)
		value->assign(bytes + 4, bytes + size);
	return B_OK;
}

status_t AttributeStore::GetInfo(const char* name, attr_info* info) const
{
	std::vector<char> value;
	status_t status = _Find(name, &info->type, &value);
	if (status == B_OK)
		info->size = static_cast<off_t>(value.size());
	return status;
}

status_t AttributeStore::Read(const char* name, std::vector<char>* value) const
{
	type_code type;
	return _Find(name, &type, value);
}

template<typename Change> status_t AttributeStore::_Change(Change change)
{
	Place place;
	status_t status = place.SetTo(fFd);
	if (status != B_OK)
		return status;
	int lock = sys::open((place.directory + "/lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
	if (lock < 0)
		return status_from_errno(errno);
	int locked = sys::retried([=] { return sys::flock(lock, LOCK_EX); });
	BMessage attributes;
	if (locked != 0)
		status = status_from_errno(errno);
	else if ((status = place.Load(&attributes)) == B_OK && (status = change(&attributes)) == B_OK)
		status = place.Save(&attributes);
	sys::close(lock);
	return status;
}

status_t AttributeStore::Write(const char* name, type_code type, const void* data,
	size_t length)
{
	if (length > kMaxValueSize)
		return status_from_errno(E2BIG);
	std::string value;
	append_big_endian(&value, type, 4);
	if (length > 0)
		value.append(static_cast<const char*>(data), length);
	return _Change([&](BMessage* attributes) {
		std::string field = field_name(name);
		attributes->RemoveName(field.c_str());
		return attributes->AddData(field.c_str(), B_RAW_TYPE, value.data(), value.size());
	});
}

status_t AttributeStore::Remove(const char* name)
{
	return _Change([&](BMessage* attributes) {
		status_t status = attributes->RemoveName(field_name(name).c_str());
		return status == B_NAME_NOT_FOUND ? B_ENTRY_NOT_FOUND : status;
	});
}
