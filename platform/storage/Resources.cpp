/*
 * Loads a set of resources from an ELF file, answers lookups in it and writes it out as section
 * bytes. Loading runs as a chain: SetTo() reads the file, SetToImage() finds the section in it,
 * and Unflatten() parses that section; a caller may enter at any of the three. Each stage empties
 * the set first, and a failure in any of them goes through _Fail(), so a half-loaded set is never
 * left behind. Parsed and added resources both enter through _Add(), which keeps the limits and
 * the unique type and id.
 */
#include <Resources.h>

#include <ByteReader.h>
#include <DataIO.h>
#include <ElfImage.h>
#include <File.h>

#include <cstring>

static constexpr char kMagic[4] = {'T', 'w', 'R', 's'};
static constexpr uint32 kFormatVersion = 1;
// Four bytes each for the magic, the version and the count.
static constexpr size_t kHeaderSize = 12;
// Four uint32 fields: type, id, name length and data length.
static constexpr size_t kEntryHeaderSize = 16;
static constexpr size_t kMaxNameLength = 255;
// Lookups walk the list: plenty for an application, and it keeps reading
// hostile bytes fast.
static constexpr size_t kMaxCount = 4096;
// An executable is read whole; none of ours comes near this.
static constexpr off_t kMaxImageSize = 256 << 20;

BResources::BResources()
	:
	fStatus(B_OK)
{
}

BResources::BResources(const char* path)
	:
	BResources()
{
	// A constructor has no result to return, so the outcome is left in fStatus for InitCheck().
	SetTo(path);
}

status_t BResources::SetTo(const char* path)
{
	Unset();
	BFile file(path, B_READ_ONLY);
	off_t size = 0;
	status_t status = file.InitCheck();
	if (status == B_OK)
		status = file.GetSize(&size);
	// Checked before the buffer is allocated, so that an oversized file costs no memory.
	if (status == B_OK && size > kMaxImageSize)
		status = B_NOT_SUPPORTED;
	if (status != B_OK)
		return _Fail(status);
	// This buffer may go away on return, because _Add() copies each name and data block out of it.
	std::vector<char> image(size);
	if ((status = file.ReadExactly(image.data(), image.size())) != B_OK)
		return _Fail(status);
	return SetToImage(image.data(), image.size());
}

status_t BResources::SetToExecutable()
{
	// On Linux this link leads to the running executable, whatever the working directory or
	// argv[0].
	return SetTo("/proc/self/exe");
}

status_t BResources::SetToImage(const void* image, size_t size)
{
	Unset();
	const char* section;
	size_t length;
	status_t status = find_elf_section(image, size, kSectionName, &section, &length);
	if (status != B_OK)
		return _Fail(status);
	return Unflatten(section, length);
}

status_t BResources::Unflatten(const void* data, size_t size)
{
	Unset();
	ByteReader reader(static_cast<const char*>(data), size);
	const char* magic;
	uint32 version;
	uint32 count;
	if (!reader.ReadBytes(sizeof(kMagic), &magic) || memcmp(magic, kMagic, sizeof(kMagic)) != 0
		|| !reader.ReadUint32(&version) || !reader.ReadUint32(&count))
		return _Fail(B_BAD_VALUE);
	if (version != kFormatVersion)
		return _Fail(B_NOT_SUPPORTED);
	// The count is not used to reserve memory. One that promises more entries than there are bytes
	// ends at the first read that comes up short.
	for (uint32 i = 0; i < count; i++) {
		uint32 type, id, nameLength, length;
		const char* name;
		const char* bytes;
		if (!reader.ReadUint32(&type) || !reader.ReadUint32(&id)
			|| !reader.ReadUint32(&nameLength) || !reader.ReadUint32(&length)
			|| !reader.ReadBytes(nameLength, &name) || !reader.ReadBytes(length, &bytes))
			return _Fail(B_BAD_VALUE);
		// The name is built with its stated length, so a NUL inside it survives to be refused by
		// _Add(). The id returns to signed here: FF FF FF FF is -1 again.
		status_t status = _Add(type, static_cast<int32>(id), std::string(name, nameLength),
			bytes, length);
		if (status != B_OK)
			return _Fail(status);
	}
	// Leftover bytes mean that the count and the content disagree, so the whole set is refused.
	if (reader.Left() != 0)
		return _Fail(B_BAD_VALUE);
	return B_OK;
}

void BResources::Unset()
{
	fResources.clear();
	fStatus = B_OK;
}

status_t BResources::_Fail(status_t status)
{
	// Drops the entries that were added before the failure. The status is handed back so that
	// callers can record and return it in one statement.
	fResources.clear();
	return fStatus = status;
}

status_t BResources::AddResource(type_code type, int32 id, const void* data, size_t length,
	const char* name)
{
	// A null pointer is accepted only for an empty resource. A refused add returns its error and
	// leaves the set and fStatus as they were, unlike a failed load.
	if (data == nullptr && length > 0)
		return B_BAD_VALUE;
	return _Add(type, id, name != nullptr ? name : "", static_cast<const char*>(data), length);
}

status_t BResources::_Add(type_code type, int32 id, std::string name, const char* data,
	size_t length)
{
	// Names are handed out as C strings, which a NUL inside would cut short. The length has to fit
	// the uint32 field that Flatten() writes.
	if (name.size() > kMaxNameLength || name.find('\0') != std::string::npos
		|| length > UINT32_MAX)
		return B_BAD_VALUE;
	if (_Find(type, id) != nullptr)
		return B_NAME_IN_USE;
	if (fResources.size() >= kMaxCount)
		return B_NOT_SUPPORTED;
	// The vector starts zeroed and is one byte longer than the data, so its last byte stays NUL
	// after the copy.
	Resource resource{type, id, std::move(name), std::vector<char>(length + 1)};
	// With no data the source may be null, which memcpy must not be given.
	if (length > 0)
		memcpy(resource.data.data(), data, length);
	// The list may be reallocated here, so a name from GetResourceInfo() must not be kept across
	// an add.
	fResources.push_back(std::move(resource));
	return B_OK;
}

ssize_t BResources::FlattenedSize() const
{
	size_t size = kHeaderSize;
	// The stored NUL is not written, hence the -1. One resource named "icon" with 10 data bytes
	// gives 12 + 16 + 4 + 11 - 1 = 42.
	for (const Resource& resource : fResources)
		size += kEntryHeaderSize + resource.name.size() + resource.data.size() - 1;
	return static_cast<ssize_t>(size);
}

status_t BResources::Flatten(BDataIO* stream) const
{
	if (stream == nullptr)
		return B_BAD_VALUE;
	// The output is built whole in memory and then written once. Field order and widths must match
	// what Unflatten() reads.
	std::string bytes(kMagic, sizeof(kMagic));
	append_little_endian(&bytes, kFormatVersion, 4);
	append_little_endian(&bytes, static_cast<uint32>(fResources.size()), 4);
	for (const Resource& resource : fResources) {
		const size_t length = resource.data.size() - 1;
		append_little_endian(&bytes, resource.type, 4);
		append_little_endian(&bytes, static_cast<uint32>(resource.id), 4);
		append_little_endian(&bytes, static_cast<uint32>(resource.name.size()), 4);
		append_little_endian(&bytes, static_cast<uint32>(length), 4);
		bytes.append(resource.name);
		bytes.append(resource.data.data(), length);
	}
	return stream->WriteExactly(bytes.data(), bytes.size());
}

bool BResources::GetResourceInfo(int32 index, type_code* type, int32* id, const char** name,
	size_t* length) const
{
	if (index < 0 || index >= CountResources())
		return false;
	const Resource& resource = fResources[index];
	if (type != nullptr)
		*type = resource.type;
	if (id != nullptr)
		*id = resource.id;
	if (name != nullptr)
		*name = resource.name.c_str();
	if (length != nullptr)
		*length = resource.data.size() - 1;
	return true;
}

bool BResources::HasResource(type_code type, int32 id) const
{
	return _Find(type, id) != nullptr;
}

bool BResources::HasResource(type_code type, const char* name) const
{
	return _Find(type, name) != nullptr;
}

const void* BResources::LoadResource(type_code type, int32 id, size_t* length) const
{
	return _Load(_Find(type, id), length);
}

const void* BResources::LoadResource(type_code type, const char* name, size_t* length) const
{
	return _Load(_Find(type, name), length);
}

// Turns the result of either _Find() into a data pointer. When nothing was found, *length is left
// untouched.
const void* BResources::_Load(const Resource* resource, size_t* length)
{
	if (resource == nullptr)
		return nullptr;
	if (length != nullptr)
		*length = resource->data.size() - 1;
	return resource->data.data();
}

const BResources::Resource* BResources::_Find(type_code type, int32 id) const
{
	for (const Resource& resource : fResources)
		if (resource.type == type && resource.id == id)
			return &resource;
	return nullptr;
}

// Names need not be unique within a type: the first match in list order wins. Resources added
// without a name are stored with "" and are found by it.
const BResources::Resource* BResources::_Find(type_code type, const char* name) const
{
	if (name == nullptr)
		return nullptr;
	for (const Resource& resource : fResources)
		if (resource.type == type && resource.name == name)
			return &resource;
	return nullptr;
}
