/*
 * Lists the members of a ZIP or compressed tar and reads their contents, libarchive pulling the
 * bytes through three callbacks that share one Source. The constructor picks the formats and opens
 * the archive; a failed open leaves a reader without members. ReadMember takes the data of the
 * header NextMember last read, so NextMember must have returned true first.
 */
#include "ArchiveReader.h"

#include <SystemCalls.h>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

// A corrupt or hostile archive is not walked for ever.
static constexpr int kMemberLimit = 20000;

static la_ssize_t read_source(struct archive*, void* data, const void** buffer)
{
	auto* source = static_cast<ArchiveReader::Source*>(data);
	ssize_t got = sys::retried([=] {
		return sys::pread(source->fd, source->buffer, sizeof(source->buffer), source->position);
	});
	if (got < 0)
		return -1;
	source->position += got;
	*buffer = source->buffer;
	// Zero, at or past the end of the file, tells libarchive that the input is over.
	return got;
}

static la_int64_t seek_source(struct archive*, void* data, la_int64_t offset, int whence)
{
	auto* source = static_cast<ArchiveReader::Source*>(data);
	// With a size of 1000, SEEK_END and an offset of -22 give position 978.
	long long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? source->position
		: source->size;
	if (base + offset < 0)
		return ARCHIVE_FATAL;
	source->position = base + offset;
	return source->position;
}

static la_int64_t skip_source(struct archive*, void* data, la_int64_t request)
{
	auto* source = static_cast<ArchiveReader::Source*>(data);
	long long left = source->size > source->position ? source->size - source->position : 0;
	// Clamped to the bytes left: at 900 of 1000, a request for 500 skips 100.
	long long skipped = request < left ? request : left;
	source->position += skipped;
	return skipped;
}

ArchiveReader::ArchiveReader(int fd, Kind kind)
	:
	fSource{fd, 0, 0, {}},
	fArchive(archive_read_new()),
	fOpen(false)
{
	struct stat status;
	if (fArchive == nullptr || sys::fstat(fd, &status) != 0)
		return;
	fSource.size = status.st_size;
	if (kind == Kind::kZip) {
		archive_read_support_format_zip_seekable(fArchive);
	} else {
		archive_read_support_format_tar(fArchive);
		archive_read_support_format_gnutar(fArchive);
		archive_read_support_filter_gzip(fArchive);
		archive_read_support_filter_bzip2(fArchive);
		archive_read_support_filter_xz(fArchive);
		archive_read_support_filter_lzma(fArchive);
		archive_read_support_filter_lzip(fArchive);
		archive_read_support_filter_zstd(fArchive);
		archive_read_support_filter_lz4(fArchive);
	}
	archive_read_set_read_callback(fArchive, read_source);
	archive_read_set_seek_callback(fArchive, seek_source);
	archive_read_set_skip_callback(fArchive, skip_source);
	// libarchive keeps this pointer into the object, so the reader must stay at one address while
	// the archive is open.
	archive_read_set_callback_data(fArchive, &fSource);
	fOpen = archive_read_open1(fArchive) == ARCHIVE_OK;
}

ArchiveReader::~ArchiveReader()
{
	if (fArchive != nullptr)
		archive_read_free(fArchive);
}

bool ArchiveReader::NextMember(std::string* path)
{
	struct archive_entry* entry;
	// fOpen is tested first because fArchive may be null. Any result but ARCHIVE_OK, even a
	// warning, ends the walk.
	if (!fOpen || archive_file_count(fArchive) >= kMemberLimit
		|| archive_read_next_header(fArchive, &entry) != ARCHIVE_OK)
		return false;
	const char* name = archive_entry_pathname(entry);
	*path = name != nullptr ? name : "";
	return true;
}

std::string ArchiveReader::ReadMember(size_t limit)
{
	std::string content;
	char buffer[4096];
	while (content.size() < limit) {
		la_ssize_t got = archive_read_data(fArchive, buffer, sizeof(buffer));
		// The end of the data and an error both stop here, keeping what was read.
		if (got <= 0)
			break;
		content.append(buffer, static_cast<size_t>(got));
	}
	// Whole chunks are appended, so a limit of 256 can first collect 4096 bytes.
	if (content.size() > limit)
		content.resize(limit);
	return content;
}

