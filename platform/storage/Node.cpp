#include <Node.h>

#include <AttributeFormat.h>
#include <AttributeStore.h>
#include <ByteOrder.h>
#include <Entry.h>
#include <FileLock.h>
#include <SystemCalls.h>
#include <Volume.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <string>
#include <vector>

// Linux limits a whole attribute name, prefix and companion suffix included.
static constexpr size_t kXattrNameMax = 255;
static constexpr char kUserPrefix[] = ATTRIBUTE_KEY_PREFIX;
static constexpr char kTypeSuffix[] = ATTRIBUTE_TYPE_KEY_SUFFIX;

// The keys of an attribute's value and of its type code.
static status_t attribute_keys(const char* name, std::string* value, std::string* type)
{
	if (name == nullptr || name[0] == '\0')
		return B_BAD_VALUE;
	if (sizeof(kUserPrefix) + strlen(name) + sizeof(kTypeSuffix) - 2 > kXattrNameMax)
		return B_NAME_TOO_LONG;
	*value = std::string(kUserPrefix) + name;
	*type = *value + kTypeSuffix;
	return B_OK;
}

// The keys of an attribute of this open node.
status_t BNode::_AttributeKeys(const char* name, std::string* value, std::string* type) const
{
	return fStatus != B_OK ? fStatus : attribute_keys(name, value, type);
}

static status_t read_type(int fd, const std::string& key, type_code* type)
{
	unsigned char bytes[ATTRIBUTE_TYPE_CODE_SIZE];
	ssize_t got = sys::fgetxattr(fd, key.c_str(), bytes, sizeof(bytes));
	// Written by another program, or not by us: the value is raw bytes.
	if (got != sizeof(bytes)) {
		if (got < 0 && errno != ENODATA && errno != ERANGE)
			return status_from_errno(errno);
		*type = B_RAW_TYPE;
		return B_OK;
	}
	*type = static_cast<type_code>(read_big_endian(bytes, sizeof(bytes)));
	return B_OK;
}

static status_t remove_type(int fd, const std::string& key)
{
	if (sys::fremovexattr(fd, key.c_str()) != 0 && errno != ENODATA)
		return status_from_errno(errno);
	return B_OK;
}

static status_t write_type(int fd, const std::string& key, type_code type)
{
	std::string bytes;
	append_big_endian(&bytes, type, ATTRIBUTE_TYPE_CODE_SIZE);
	if (sys::fsetxattr(fd, key.c_str(), bytes.data(), bytes.size(), 0) != 0)
		return status_from_errno(errno);
	return B_OK;
}

// The whole value; it may change size between asking and reading.
static status_t read_value(int fd, const std::string& key, std::vector<char>* value)
{
	for (int attempt = 0; attempt < 8; attempt++) {
		ssize_t size = sys::fgetxattr(fd, key.c_str(), nullptr, 0);
		if (size < 0)
			return status_from_errno(errno);
		value->resize(size);
		ssize_t got = sys::fgetxattr(fd, key.c_str(), value->data(), value->size());
		if (got >= 0 && static_cast<size_t>(got) <= value->size()) {
			value->resize(got);
			return B_OK;
		}
		if (got < 0 && errno != ERANGE)
			return status_from_errno(errno);
	}
	return status_from_errno(ERANGE);
}

BNode::BNode()
	:
	fFd(-1),
	fStatus(B_NO_INIT)
{
}

BNode::BNode(const entry_ref* ref)
	:
	BNode()
{
	SetTo(ref);
}

BNode::BNode(const char* path)
	:
	BNode()
{
	SetTo(path);
}

BNode::~BNode()
{
	BNode::Unset();
}

// A node is never read through its descriptor, so a FIFO must not make
// the opening wait for a writer.
status_t BNode::SetTo(const entry_ref* ref)
{
	Unset();
	return _Open(ref, O_RDONLY | O_NONBLOCK);
}

status_t BNode::SetTo(const char* path)
{
	Unset();
	return _Open(path, O_RDONLY | O_NONBLOCK);
}

status_t BNode::AdoptDescriptor(int fd)
{
	Unset();
	if (fd < 0)
		return fStatus = B_BAD_VALUE;
	fFd = fd;
	return fStatus = B_OK;
}

void BNode::Unset()
{
	if (fFd >= 0)
		sys::close(fFd);
	fFd = -1;
	fStatus = B_NO_INIT;
}

status_t BNode::_Open(const entry_ref* ref, int flags, mode_t mode)
{
	if (ref == nullptr)
		return fStatus = B_BAD_VALUE;
	int directoryFd = -1;
	status_t status = open_ref_directory(*ref, &directoryFd);
	if (status != B_OK)
		return fStatus = status;
	fFd = sys::openat(directoryFd, ref->name, flags | O_NOFOLLOW | O_CLOEXEC, mode);
	fStatus = fFd >= 0 ? B_OK : status_from_errno(errno);
	sys::close(directoryFd);
	return fStatus;
}

status_t BNode::_Open(const char* path, int flags, mode_t mode)
{
	if (path == nullptr || path[0] == '\0')
		return fStatus = B_BAD_VALUE;
	fFd = sys::open(path, flags | O_CLOEXEC, mode);
	return fStatus = fFd >= 0 ? B_OK : status_from_errno(errno);
}

status_t BNode::_Stat(struct stat* status) const
{
	if (fStatus != B_OK)
		return fStatus;
	return sys::fstat(fFd, status) == 0 ? B_OK : status_from_errno(errno);
}

status_t BNode::GetNodeRef(node_ref* ref) const
{
	if (ref == nullptr)
		return fStatus != B_OK ? fStatus : B_BAD_VALUE;
	struct stat status;
	status_t result = _Stat(&status);
	if (result != B_OK)
		return result;
	ref->device = status.st_dev;
	ref->node = status.st_ino;
	return B_OK;
}

status_t BNode::GetAttrInfo(const char* name, attr_info* info) const
{
	std::string valueKey, typeKey;
	status_t status = _AttributeKeys(name, &valueKey, &typeKey);
	if (status != B_OK)
		return status;
	if (info == nullptr)
		return B_BAD_VALUE;
	ssize_t size = sys::fgetxattr(fFd, valueKey.c_str(), nullptr, 0);
	if (size < 0 && errno == ENOTSUP)
		return AttributeStore(fFd).GetInfo(name, info);
	if (size < 0)
		return status_from_errno(errno);
	status = read_type(fFd, typeKey, &info->type);
	if (status != B_OK)
		return status;
	info->size = size;
	return B_OK;
}

// The type asked for is not checked against the stored one: readers pass
// what GetAttrInfo gave them, or none at all.
ssize_t BNode::ReadAttr(const char* name, type_code, off_t offset, void* buffer,
	size_t length) const
{
	std::string valueKey, typeKey;
	status_t status = _AttributeKeys(name, &valueKey, &typeKey);
	if (status != B_OK)
		return status;
	if (offset < 0 || (buffer == nullptr && length > 0))
		return B_BAD_VALUE;
	std::vector<char> value;
	status = read_value(fFd, valueKey, &value);
	if (status == B_NOT_SUPPORTED)
		status = AttributeStore(fFd).Read(name, &value);
	if (status != B_OK)
		return status;
	if (static_cast<uint64>(offset) >= value.size())
		return 0;
	size_t count = std::min(length, value.size() - static_cast<size_t>(offset));
	if (count > 0)
		memcpy(buffer, value.data() + offset, count);
	return static_cast<ssize_t>(count);
}

// Extended attributes are written whole, so only offset 0 can be honoured.
ssize_t BNode::WriteAttr(const char* name, type_code type, off_t offset,
	const void* buffer, size_t length)
{
	std::string valueKey, typeKey;
	status_t status = _AttributeKeys(name, &valueKey, &typeKey);
	if (status != B_OK)
		return status;
	if (offset != 0 || (buffer == nullptr && length > 0) || length > SSIZE_MAX)
		return B_BAD_VALUE;
	if (sys::fsetxattr(fFd, valueKey.c_str(), buffer, length, 0) != 0) {
		if (errno != ENOTSUP)
			return status_from_errno(errno);
		status = AttributeStore(fFd).Write(name, type, buffer, length);
		return status == B_OK ? static_cast<ssize_t>(length) : status;
	}
	// Raw bytes are what a value without a type key reads as: they need no
	// key, which would take a second attribute's room in the inode.
	status = type == B_RAW_TYPE ? remove_type(fFd, typeKey) : write_type(fFd, typeKey, type);
	if (status != B_OK) {
		// A type left from an earlier value would lie about this one.
		sys::fremovexattr(fFd, typeKey.c_str());
		return status;
	}
	return static_cast<ssize_t>(length);
}

// The type goes first, so a failure leaves the value in place and says so;
// at worst the value then reads as raw bytes.
status_t BNode::RemoveAttr(const char* name)
{
	std::string valueKey, typeKey;
	status_t status = _AttributeKeys(name, &valueKey, &typeKey);
	if (status != B_OK)
		return status;
	if (sys::fremovexattr(fFd, typeKey.c_str()) != 0 && errno != ENODATA)
		return errno == ENOTSUP ? AttributeStore(fFd).Remove(name) : status_from_errno(errno);
	if (sys::fremovexattr(fFd, valueKey.c_str()) != 0)
		return status_from_errno(errno);
	return B_OK;
}

status_t BNode::Lock()
{
	return fStatus != B_OK ? fStatus : try_exclusive_lock(fFd);
}

status_t BNode::Unlock()
{
	if (fStatus != B_OK)
		return fStatus;
	return sys::flock(fFd, LOCK_UN) == 0 ? B_OK : status_from_errno(errno);
}

status_t BNode::Sync()
{
	if (fStatus != B_OK)
		return fStatus;
	return sys::fsync(fFd) == 0 ? B_OK : status_from_errno(errno);
}

// Linux tells whether a file system keeps user attributes only by trying:
// a name nobody sets is looked up on this node.
status_t BNode::GetVolume(BVolume* volume) const
{
	if (volume == nullptr)
		return fStatus != B_OK ? fStatus : B_BAD_VALUE;
	struct stat status;
	status_t result = _Stat(&status);
	if (result != B_OK)
		return result;
	int error = sys::fgetxattr(fFd, ATTRIBUTE_KEY_PREFIX "probe", nullptr, 0) < 0 ? errno : 0;
	if (error != 0 && error != ENODATA && error != ENOTSUP)
		return status_from_errno(error);
	volume->fDevice = status.st_dev;
	volume->fKnowsAttr = error != ENOTSUP;
	volume->fStatus = B_OK;
	return B_OK;
}
