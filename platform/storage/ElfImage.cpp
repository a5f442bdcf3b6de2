/*
 * Looks up a section by name in an ELF file held in memory. read_header first proves that the
 * header and the whole section table lie within the bytes; only then may section_header copy
 * entries without a check of its own. Where a section's contents lie is checked apart, in
 * section_bytes, since each entry's offset and size come from the file.
 */
#include <ElfImage.h>

#include <elf.h>

#include <cstring>

namespace {

struct Image {
	const char* bytes;
	size_t size;
	Elf64_Ehdr header;
};

bool holds(const Image& image, uint64 offset, uint64 length)
{
	// offset + length could wrap around, so the room left is compared: with a size of 100, offset
	// 90 and length 20 fail because 20 > 10.
	return offset <= image.size && length <= image.size - offset;
}

status_t read_header(Image* image)
{
	if (image->size < sizeof(Elf64_Ehdr) || memcmp(image->bytes, ELFMAG, SELFMAG) != 0)
		return B_BAD_VALUE;
	if (image->bytes[EI_CLASS] != ELFCLASS64 || image->bytes[EI_DATA] != ELFDATA2LSB)
		return B_NOT_SUPPORTED;
	memcpy(&image->header, image->bytes, sizeof(Elf64_Ehdr));
	const Elf64_Ehdr& header = image->header;
	// No section count with a table means more sections than the header can count.
	if ((header.e_shnum == 0 && header.e_shoff != 0) || header.e_shstrndx == SHN_XINDEX)
		return B_NOT_SUPPORTED;
	if (header.e_shnum == 0 || header.e_shstrndx == SHN_UNDEF)
		return B_NAME_NOT_FOUND;
	if (header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shstrndx >= header.e_shnum
		|| !holds(*image, header.e_shoff, uint64(header.e_shnum) * sizeof(Elf64_Shdr)))
		return B_BAD_VALUE;
	return B_OK;
}

Elf64_Shdr section_header(const Image& image, int index)
{
	Elf64_Shdr section;
	// Copied out because the table may lie unaligned in the buffer.
	memcpy(&section, image.bytes + image.header.e_shoff + index * sizeof(Elf64_Shdr),
		sizeof(Elf64_Shdr));
	return section;
}

status_t section_bytes(const Image& image, const Elf64_Shdr& section, uint32 type,
	const char** data, size_t* length)
{
	if (section.sh_type == SHT_NOBITS)
		return B_NAME_NOT_FOUND;
	if (section.sh_type != type || !holds(image, section.sh_offset, section.sh_size))
		return B_BAD_VALUE;
	*data = image.bytes + section.sh_offset;
	*length = section.sh_size;
	return B_OK;
}

bool has_name(const char* names, size_t namesLength, uint32 offset, const char* name)
{
	if (offset >= namesLength)
		return false;
	const size_t wanted = strlen(name);
	// The NUL is compared too, so ".text" does not match ".text.hot"; the strict less-than leaves
	// room for it.
	return wanted < namesLength - offset && memcmp(names + offset, name, wanted + 1) == 0;
}

}  // namespace

status_t find_elf_section(const void* bytes, size_t size, const char* name,
	const char** data, size_t* length)
{
	Image image = {static_cast<const char*>(bytes), size, {}};
	status_t status = read_header(&image);
	if (status != B_OK)
		return status;
	const char* names;
	size_t namesLength;
	status = section_bytes(image, section_header(image, image.header.e_shstrndx), SHT_STRTAB,
		&names, &namesLength);
	// A name table without bytes is a damaged file, not a section that was not found.
	if (status != B_OK)
		return status == B_NAME_NOT_FOUND ? B_BAD_VALUE : status;
	for (int index = 0; index < image.header.e_shnum; index++) {
		Elf64_Shdr section = section_header(image, index);
		if (has_name(names, namesLength, section.sh_name, name))
			return section_bytes(image, section, SHT_PROGBITS, data, length);
	}
	return B_NAME_NOT_FOUND;
}
