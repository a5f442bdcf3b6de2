#include "SecondOpinion.h"

#include "ContainerEvidence.h"
#include "ContentWindow.h"
#include "FreedesktopMagic.h"
#include "MagicTypeNames.h"
#include "TypeRelations.h"

namespace detection {

static const char* const kPlainText = "text/plain";
static const char* const kOctetStream = "application/octet-stream";

// The database's own magic for content libmagic found nothing in is
// trusted only where it tests more than a byte or two: measured on the
// machines' files, the lowest priorities hold the loosest rules.
static constexpr int kTextFloor = 45;
static constexpr int kBinaryFloor = 50;

static bool names_no_format(const std::string& type)
{
	return type.empty() || type == kPlainText || type == kOctetStream;
}

// A match of the database's magic that says more than libmagic's type.
static bool refines(const FreedesktopMagic::Match& match, const std::string& candidate,
	const std::string& detected)
{
	if (candidate == detected)
		return false;
	if (detected == kPlainText)
		return IsTextual(candidate) && match.priority >= kTextFloor;
	if (detected == kOctetStream)
		return !IsTextual(candidate) && match.priority >= kBinaryFloor;
	return IsSubclass(candidate, detected)
		&& FreedesktopMagic::Default().SaysMoreThan(match, detected);
}

static std::string by_database_magic(const std::string& detected, ContentWindow* content)
{
	for (const FreedesktopMagic::Match& match : FreedesktopMagic::Default().Identify(content)) {
		std::string candidate = Canonical(match.type);
		if (refines(match, candidate, detected) && IsKnown(candidate))
			return candidate;
	}
	return "";
}

// The types libmagic stops at where the content says more: containers and
// generic markup (measured on the accuracy corpora: what libmagic names the
// files whose own format the database's magic or root elements name). Other
// types the database files subtypes under (C, JSON, TIFF) libmagic names as
// well as the database can, and take the usual path: no second opinion.
static const char* const kGenericTypes[] = {
	"text/plain", "application/octet-stream",
	"application/gzip", "application/x-bzip", "application/x-xz", "application/zstd",
	"application/x-lzma", "application/x-lzip", "application/x-lz4",
	"application/ogg", "audio/ogg", "video/ogg",
	"video/x-matroska", "video/webm", "application/vnd.ms-asf", "application/x-riff",
	"application/xml", "text/html",
};

static bool is_generic(const std::string& type)
{
	for (const char* generic : kGenericTypes)
		if (type == generic)
			return true;
	return false;
}

static bool is_zip(ContentWindow* content)
{
	return content->Head(4) == std::string_view("PK\x03\x04", 4);
}

static std::string second_opinion(const std::string& detected, int fd, ContentWindow* content)
{
	std::string found;
	if (is_zip(content))
		found = ZipDeclaredType(fd);
	if (found.empty())
		found = CompressedTarType(detected, fd);
	if (found.empty())
		found = MediaTypeByStreams(detected, content);
	if (found.empty() && is_generic(detected))
		found = by_database_magic(detected, content);
	return found.empty() ? detected : found;
}

std::string ContentType(const std::string& magicType, int fd, ContentWindow* content)
{
	if (magicType == "inode/x-empty" || magicType == "application/x-empty")
		return "";
	std::string detected = Canonical(database_name_for_magic_type(magicType.c_str()));
	std::string type = second_opinion(detected, fd, content);
	return names_no_format(type) ? "" : type;
}

}  // namespace detection
