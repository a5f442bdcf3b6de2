// ArchiveReader: libarchive reading an open file through pread, so that
// the descriptor's own position, which libmagic uses too, stays where it is.
//
// Each reader is used by one thread; it ends with its scope.
#pragma once

#include <string>

struct archive;

class ArchiveReader {
public:
	enum class Kind {
		kZip,            // a ZIP's members, from its central directory
		kCompressedTar,  // a tar inside one of the common compressors
	};

	ArchiveReader(int fd, Kind kind);
	~ArchiveReader();
	ArchiveReader(const ArchiveReader&) = delete;
	ArchiveReader& operator=(const ArchiveReader&) = delete;

	// The next member's path; false at the end or when the bytes are no
	// such archive.
	bool NextMember(std::string* path);
	// Up to `limit` bytes of the current member's content.
	std::string ReadMember(size_t limit);

	// Where libarchive's callbacks read from.
	struct Source {
		int fd;
		long long position;
		long long size;
		char buffer[16384];
	};

private:
	Source fSource;
	struct archive* fArchive;
	bool fOpen;
};
