// BResources: blocks of data kept in an executable's own file, each with a
// type code, an id and a name: its signature, version, icons.
//
// The resource compiler (build-tools/rescomp) puts them into the ELF section
// ".resources" of the executable, in our own format, numbers little-endian:
//
//     "TwRs"  uint32 version (1)  uint32 count
//     count entries of: uint32 type  int32 id  uint32 name length
//                       uint32 data length  name bytes  data bytes
//
// Names are at most 255 bytes and hold no NUL; nothing follows the last entry;
// no two entries share type and id. The data itself is stored as the program
// uses it (a version_info record, a flattened BMessage, CMAP8 pixels).
//
// Reading checks every offset and length against the bytes that are really
// there: any file or bytes give an error or a valid set of resources.
//
// One thread uses an object at a time. A pointer from LoadResource stays
// valid until the object is changed or destroyed; the data it points to is
// followed by a NUL byte that is not part of it.
#pragma once

#include <SupportDefs.h>

#include <string>
#include <vector>

class BDataIO;

class BResources {
public:
	static constexpr char kSectionName[] = ".resources";

	// An empty set, ready for AddResource.
	BResources();
	explicit BResources(const char* path);
	BResources(const BResources&) = delete;
	BResources& operator=(const BResources&) = delete;

	// On failure the set is left empty and InitCheck() gives the reason:
	// B_NAME_NOT_FOUND for an ELF file without the section.
	status_t SetTo(const char* path);
	// The running program's own file.
	status_t SetToExecutable();
	// The bytes of a whole ELF file.
	status_t SetToImage(const void* image, size_t size);
	// The bytes of the section alone.
	status_t Unflatten(const void* data, size_t size);
	void Unset();
	status_t InitCheck() const { return fStatus; }

	// B_NAME_IN_USE when a resource of that type and id exists.
	status_t AddResource(type_code type, int32 id, const void* data, size_t length,
		const char* name = nullptr);
	ssize_t FlattenedSize() const;
	status_t Flatten(BDataIO* stream) const;

	int32 CountResources() const { return static_cast<int32>(fResources.size()); }
	// Any of the out parameters may be null.
	bool GetResourceInfo(int32 index, type_code* type, int32* id, const char** name,
		size_t* length) const;
	bool HasResource(type_code type, int32 id) const;
	bool HasResource(type_code type, const char* name) const;
	// Null when there is no such resource.
	const void* LoadResource(type_code type, int32 id, size_t* length) const;
	const void* LoadResource(type_code type, const char* name, size_t* length) const;

private:
	struct Resource {
		type_code type;
		int32 id;
		std::string name;
		std::vector<char> data;  // the data and one NUL
	};

	const Resource* _Find(type_code type, int32 id) const;
	const Resource* _Find(type_code type, const char* name) const;
	status_t _Add(type_code type, int32 id, std::string name, const char* data, size_t length);
	static const void* _Load(const Resource* resource, size_t* length);
	status_t _Fail(status_t status);

	std::vector<Resource> fResources;
	status_t fStatus;
};
