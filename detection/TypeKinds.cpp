#include "TypeKinds.h"

#include "TypeRelations.h"


namespace detection {

// Measured on archives made with tar, gzip, bzip2, xz, zstd, lz4 and lzip.
static constexpr Compressor kCompressors[] = {
	{"application/gzip", "application/x-compressed-tar"},
	{"application/x-bzip", "application/x-bzip-compressed-tar"},
	{"application/x-xz", "application/x-xz-compressed-tar"},
	{"application/x-lzma", "application/x-lzma-compressed-tar"},
	{"application/x-lzip", "application/x-lzip-compressed-tar"},
	{"application/zstd", "application/x-zstd-compressed-tar"},
	{"application/x-lz4", "application/x-lz4-compressed-tar"},
};

// What libmagic names these says nothing of what they hold: a ZIP's
// documents and packages, a tar's appliance, Ogg's, Matroska's, ASF's and
// RIFF's streams. Matroska, WebM and ASF tell their streams in their
// headers (StreamEvidence.h).
static constexpr Container kContainers[] = {
	{"application/zip", nullptr, nullptr},
	{"application/x-tar", nullptr, nullptr},
	{"application/ogg", nullptr, nullptr},
	{"audio/ogg", nullptr, nullptr},
	{"video/ogg", nullptr, nullptr},
	{"video/x-matroska", "audio/x-matroska", "video/x-matroska"},
	{"video/webm", "audio/webm", "video/webm"},
	{"application/vnd.ms-asf", "audio/x-ms-wma", "video/x-ms-wmv"},
	{"application/x-riff", nullptr, nullptr},
};

// libmagic's names of no format, and of families: XML and HTML of any
// vocabulary, AIFF for AIFF-C too (measured on the accuracy corpora: what
// libmagic names the files whose own format the database's rules name).
static constexpr const char* kGenericTypes[] = {
	"text/plain", "application/octet-stream",
	"application/xml", "text/html", "audio/x-aiff",
};

std::span<const Compressor> Compressors()
{
	return kCompressors;
}

std::span<const Container> Containers()
{
	return kContainers;
}

const Compressor* CompressorOf(const std::string& type)
{
	for (const Compressor& row : kCompressors)
		if (type == row.type)
			return &row;
	return nullptr;
}

const Container* ContainerOf(const std::string& type)
{
	for (const Container& row : kContainers)
		if (type == row.type)
			return &row;
	return nullptr;
}

bool IsGeneric(const std::string& type)
{
	for (const char* generic : kGenericTypes)
		if (type == generic)
			return true;
	return false;
}

bool SaysNothingSpecific(const std::string& type)
{
	return IsGeneric(type) || CompressorOf(type) != nullptr || ContainerOf(type) != nullptr
		|| !IsKnown(type);
}

}  // namespace detection
