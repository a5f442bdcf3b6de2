// Reading resources turns any bytes into an error or a valid set, taken as a
// whole ELF file or as the resource section alone. Our format has one way to
// write each set, so a set that was read flattens back to exactly the
// section's bytes, and every resource it lists can be looked up.
#include <DataIO.h>
#include <ElfImage.h>
#include <Resources.h>

#include <cstdlib>
#include <cstring>

static void check_read(const BResources& resources, const void* section, size_t length)
{
	BMallocIO output;
	if (resources.Flatten(&output) != B_OK || output.BufferLength() != length
		|| memcmp(output.Buffer(), section, length) != 0)
		abort();
	for (int32 index = 0; index < resources.CountResources(); index++) {
		type_code type;
		int32 id;
		const char* name;
		size_t size;
		size_t found;
		if (!resources.GetResourceInfo(index, &type, &id, &name, &size)
			|| resources.LoadResource(type, id, &found) == nullptr || found != size
			|| !resources.HasResource(type, name))
			abort();
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	BResources resources;
	if (resources.Unflatten(data, size) == B_OK)
		check_read(resources, data, size);
	if (resources.SetToImage(data, size) == B_OK) {
		const char* section;
		size_t length;
		if (find_elf_section(data, size, BResources::kSectionName, &section, &length) != B_OK)
			abort();
		check_read(resources, section, length);
	}
	return 0;
}
