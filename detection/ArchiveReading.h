// ArchiveReading: what the typing rules read inside archives, through
// libarchive. mimeset's detector hands its rules one (ArchiveEvidence.h);
// the engine, which only names files, links no libarchive and hands none.
#pragma once

#include <string>

class ArchiveReading {
public:
	virtual ~ArchiveReading() = default;

	// The type the ZIP in `fd` declares for itself (rule 4a); "" when it
	// declares none the database knows.
	virtual std::string ZipDeclaredType(int fd) const = 0;
	// Whether the stream in `fd` of a compressor holds a tar archive.
	virtual bool HoldsTar(int fd) const = 0;
};
