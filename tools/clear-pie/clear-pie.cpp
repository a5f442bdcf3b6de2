// clear-pie: lets a position-independent executable also be loaded as a
// library. glibc's dlopen refuses an object whose DT_FLAGS_1 holds DF_1_PIE;
// the flag only says what the file was linked as, and the loader needs it
// for nothing else, so without it the file runs as before and loads with
// dlopen too, as a file manager loads its add-ons. The file is changed in
// place, that one word only; a file without the flag is left as it is.
//
//     clear-pie EXECUTABLE
//
// Only 64-bit little-endian ELF files of type ET_DYN are understood. Anything
// else, or a header that points outside the file, is refused with a message
// and exit status 1, and the file is not touched.

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Executables this tool is run on are a few megabytes.
static constexpr off_t kMaxFileSize = 1 << 30;

static bool holds(const std::vector<char>& file, uint64_t offset, uint64_t length)
{
	return offset <= file.size() && length <= file.size() - offset;
}

static bool read_all(int fd, std::vector<char>* file, std::string* error)
{
	struct stat status;
	if (fstat(fd, &status) != 0) {
		*error = strerror(errno);
		return false;
	}
	if (!S_ISREG(status.st_mode) || status.st_size > kMaxFileSize) {
		*error = "not a regular file of plausible size";
		return false;
	}
	file->resize(status.st_size);
	size_t done = 0;
	while (done < file->size()) {
		ssize_t got = pread(fd, file->data() + done, file->size() - done, done);
		if (got < 0 && errno == EINTR)
			continue;
		if (got <= 0) {
			*error = got < 0 ? strerror(errno) : "the file shrank while being read";
			return false;
		}
		done += got;
	}
	return true;
}

static bool dynamic_segment(const std::vector<char>& file, Elf64_Phdr* segment,
	std::string* error)
{
	Elf64_Ehdr header;
	if (file.size() < sizeof(header) || memcmp(file.data(), ELFMAG, SELFMAG) != 0) {
		*error = "not an ELF file";
		return false;
	}
	memcpy(&header, file.data(), sizeof(header));
	if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB) {
		*error = "not a 64-bit little-endian ELF file";
		return false;
	}
	if (header.e_type != ET_DYN) {
		*error = "not a position-independent executable (ELF type ET_DYN)";
		return false;
	}
	if (header.e_phentsize != sizeof(Elf64_Phdr)
		|| !holds(file, header.e_phoff, uint64_t(header.e_phnum) * sizeof(Elf64_Phdr))) {
		*error = "program headers out of the file";
		return false;
	}
	for (int i = 0; i < header.e_phnum; i++) {
		memcpy(segment, file.data() + header.e_phoff + i * sizeof(Elf64_Phdr), sizeof(*segment));
		if (segment->p_type != PT_DYNAMIC)
			continue;
		if (!holds(file, segment->p_offset, segment->p_filesz)) {
			*error = "dynamic section out of the file";
			return false;
		}
		return true;
	}
	*error = "no dynamic section";
	return false;
}

// The file offset of the DT_FLAGS_1 entry, or 0 when there is none.
static uint64_t flags_entry(const std::vector<char>& file, const Elf64_Phdr& segment)
{
	for (uint64_t at = 0; at + sizeof(Elf64_Dyn) <= segment.p_filesz; at += sizeof(Elf64_Dyn)) {
		Elf64_Dyn entry;
		memcpy(&entry, file.data() + segment.p_offset + at, sizeof(entry));
		if (entry.d_tag == DT_NULL)
			break;
		if (entry.d_tag == DT_FLAGS_1)
			return segment.p_offset + at;
	}
	return 0;
}

static bool clear_flag(int fd, const std::vector<char>& file, std::string* error)
{
	Elf64_Phdr segment;
	if (!dynamic_segment(file, &segment, error))
		return false;
	const uint64_t at = flags_entry(file, segment);
	if (at == 0)
		return true;
	Elf64_Dyn entry;
	memcpy(&entry, file.data() + at, sizeof(entry));
	if ((entry.d_un.d_val & DF_1_PIE) == 0)
		return true;
	entry.d_un.d_val &= ~Elf64_Xword(DF_1_PIE);
	const off_t valueAt = at + offsetof(Elf64_Dyn, d_un);
	ssize_t put;
	do
		put = pwrite(fd, &entry.d_un.d_val, sizeof(entry.d_un.d_val), valueAt);
	while (put < 0 && errno == EINTR);
	if (put != sizeof(entry.d_un.d_val)) {
		*error = put < 0 ? strerror(errno) : "short write";
		return false;
	}
	return true;
}

int main(int argc, char** argv)
{
	if (argc != 2) {
		fprintf(stderr, "usage: clear-pie EXECUTABLE\n");
		return 2;
	}
	const char* path = argv[1];
	std::string error;
	int fd = open(path, O_RDWR | O_CLOEXEC);
	if (fd < 0) {
		fprintf(stderr, "clear-pie: %s: %s\n", path, strerror(errno));
		return 1;
	}
	std::vector<char> file;
	bool done = read_all(fd, &file, &error) && clear_flag(fd, file, &error);
	if (close(fd) != 0 && done) {
		error = strerror(errno);
		done = false;
	}
	if (!done) {
		fprintf(stderr, "clear-pie: %s: %s\n", path, error.c_str());
		return 1;
	}
	return 0;
}
