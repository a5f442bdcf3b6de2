#include <AttributeStore.h>

#include <AttributeFormat.h>
#include <ByteOrder.h>
#include <File.h>
#include <Message.h>
#include <RuntimeDirectory.h>
#include <SystemCalls.h>
#include <WholeFile.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unordered_set>

// As much as Linux lets one extended attribute hold.
static constexpr size_t kMaxValueSize = 65536;
static constexpr char kSizeField[] = "node:size";
static constexpr char kMountField[] = "node:mount";
static constexpr char kBirthField[] = "node:birth";
// Linux 6.8 numbers mounts once per boot; older ones reuse the numbers.
static constexpr unsigned int kUniqueMountId = 0x4000;
// A line of a volume's index: a node file's name, padded, so that the
// index's size says how many it lists. "fff.fffff-ffffffffffffffff" is the
// longest name.
static constexpr size_t kIndexLine = 32;

// Where a node's attributes are kept, and what tells the node from another
// that takes its device and inode later: its size, the mount it was seen
// through (a volume mounted again numbers its nodes anew) and, where the
// file system knows it, when it was made (ext4 gives a deleted file's
// inode to the next one).
struct AttributeStore::Place {
	std::string directory;
	std::string leaf;
	std::string file;
	// The volume's index (see the header).
	std::string index;
	int64 size;
	int64 mount;
	int64 birth;
	// Whether Load() found the node's file, its own or another's.
	bool existed = false;

	// Lists a node file just made in its volume's index, which is pruned
	// once it lists twice kKeptNodes. Under the store's lock.
	void ListInIndex() const;
	void PruneIndex() const;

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
		char name[48];
		snprintf(name, sizeof(name), "%x.%x-%llx", status.stx_dev_major, status.stx_dev_minor,
			static_cast<unsigned long long>(status.stx_ino));
		leaf = name;
		file = directory + "/" + leaf;
		index = directory + "/" + leaf.substr(0, leaf.find('-')) + ".index";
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
	status_t Load(BMessage* attributes)
	{
		BFile in(file.c_str(), B_READ_ONLY);
		existed = in.InitCheck() != B_ENTRY_NOT_FOUND;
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

// The volume's index without its older half, whose node files go too,
// unless the newer half lists them again (made anew since).
void AttributeStore::Place::PruneIndex() const
{
	const Place& place = *this;
	std::string listed;
	if (read_whole_file(place.index, &listed) != B_OK)
		return;
	const size_t count = listed.size() / kIndexLine;
	if (count < 2 * AttributeStore::kKeptNodes)
		return;
	const size_t first = count - AttributeStore::kKeptNodes;
	auto leaf_at = [&listed](size_t line) {
		std::string leaf = listed.substr(line * kIndexLine, kIndexLine);
		leaf.erase(leaf.find_last_not_of(" \n") + 1);
		return leaf;
	};
	std::unordered_set<std::string> kept;
	for (size_t line = first; line < count; line++)
		kept.insert(leaf_at(line));
	for (size_t line = 0; line < first; line++) {
		std::string leaf = leaf_at(line);
		// Only a node file's name: hexadecimal digits, a dot and a dash.
		if (!leaf.empty() && leaf.find_first_not_of("0123456789abcdef.-") == std::string::npos
			&& kept.count(leaf) == 0) {
			sys::unlinkat(AT_FDCWD, (place.directory + "/" + leaf).c_str(), 0);
		}
	}
	std::string written = place.index + ".new";
	BFile out(written.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
	const std::string newer = listed.substr(first * kIndexLine, count * kIndexLine);
	if (out.InitCheck() != B_OK || out.WriteExactly(newer.data(), newer.size()) != B_OK
		|| sys::renameat(AT_FDCWD, written.c_str(), AT_FDCWD, place.index.c_str()) != 0) {
		sys::unlinkat(AT_FDCWD, written.c_str(), 0);
	}
}

void AttributeStore::Place::ListInIndex() const
{
	int fd = sys::open(index.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
	if (fd < 0)
		return;
	char line[kIndexLine + 1];
	snprintf(line, sizeof(line), "%-*s\n", static_cast<int>(kIndexLine - 1), leaf.c_str());
	struct stat status;
	bool listed = sys::write(fd, line, kIndexLine) == static_cast<ssize_t>(kIndexLine)
		&& sys::fstat(fd, &status) == 0;
	sys::close(fd);
	if (listed && static_cast<size_t>(status.st_size) / kIndexLine >= 2 * kKeptNodes)
		PruneIndex();
}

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
	if (status == B_OK && size < ATTRIBUTE_TYPE_CODE_SIZE)
		status = B_NAME_NOT_FOUND;
	if (status != B_OK)
		return status == B_NAME_NOT_FOUND ? B_ENTRY_NOT_FOUND : status;
	const auto* bytes = static_cast<const char*>(data);
	*type = static_cast<type_code>(read_big_endian(bytes, ATTRIBUTE_TYPE_CODE_SIZE));
	if (value != nullptr)
		value->assign(bytes + ATTRIBUTE_TYPE_CODE_SIZE, bytes + size);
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
	else if ((status = place.Load(&attributes)) == B_OK && (status = change(&attributes)) == B_OK) {
		const bool made = !place.existed && !attributes.IsEmpty();
		status = place.Save(&attributes);
		if (status == B_OK && made)
			place.ListInIndex();
	}
	sys::close(lock);
	return status;
}

status_t AttributeStore::Write(const char* name, type_code type, const void* data,
	size_t length)
{
	if (length > kMaxValueSize)
		return status_from_errno(E2BIG);
	std::string value;
	append_big_endian(&value, type, ATTRIBUTE_TYPE_CODE_SIZE);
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
