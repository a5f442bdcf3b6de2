#include "SecondOpinion.h"

#include "ContainerEvidence.h"
#include "ContentWindow.h"
#include "FreedesktopMagic.h"
#include "MagicTypeNames.h"
#include "TypeRelations.h"

#include <algorithm>
#include <vector>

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

// Text content under a binary format's magic: only where the rules test a
// few bytes at least ("[playlist]", not "BM").
static constexpr size_t kTextAsFormatBytes = 4;

// A match of the database's magic that says more than libmagic's type,
// whose own best match (if any) ranks `detectedPriority`: a subtype that
// tests more than the type does, or where the database itself ranks its
// rule above the type's (KOffice's gzip, a playlist libmagic calls HTML),
// never the type's own ancestors.
static bool refines(const FreedesktopMagic::Match& match, const std::string& candidate,
	const std::string& detected, int detectedPriority)
{
	const FreedesktopMagic& magic = FreedesktopMagic::Default();
	if (candidate == detected)
		return false;
	if (detected == kPlainText)
		return match.priority >= kTextFloor && (IsTextual(candidate)
			|| (match.priority >= kBinaryFloor && magic.TestsAtLeast(match, kTextAsFormatBytes)));
	if (detected == kOctetStream)
		return !IsTextual(candidate) && match.priority >= kBinaryFloor;
	if (IsSubclass(detected, candidate) || !magic.SaysMoreThan(match, detected))
		return false;
	return IsSubclass(candidate, detected) || match.priority > detectedPriority;
}

static std::string by_database_magic(const std::string& detected, ContentWindow* content)
{
	std::vector<FreedesktopMagic::Match> matches = FreedesktopMagic::Default().Identify(content);
	int detectedPriority = -1;
	for (const FreedesktopMagic::Match& match : matches)
		if (Canonical(match.type) == detected)
			detectedPriority = std::max(detectedPriority, match.priority);
	for (const FreedesktopMagic::Match& match : matches) {
		std::string candidate = Canonical(match.type);
		if (refines(match, candidate, detected, detectedPriority) && IsKnown(candidate))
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
	"audio/x-aiff", "application/xml", "text/html",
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
	if (found.empty() && is_generic(detected))
		found = by_database_magic(detected, content);
	if (found.empty())
		found = CompressedTarType(detected, fd);
	if (found.empty())
		found = MediaTypeByStreams(detected, content);
	if (found.empty())
		found = MpegAudioLayerType(detected, content);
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
