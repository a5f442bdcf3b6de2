#include "ContainerEvidence.h"

#include "ArchiveReader.h"
#include "ContentWindow.h"
#include "TypeRelations.h"

#include <ByteOrder.h>
#include <MimeType.h>

#include <expat.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace detection {

static const char* const kZip = "application/zip";
// Enough for the [Content_Types].xml of any real document.
static constexpr size_t kContentTypesLimit = 256 * 1024;
static constexpr size_t kMimetypeLimit = 256;

// A type the ZIP declares in a member of its own counts when the database
// knows it, filed under ZIP or not (it files Krita under nothing).
static std::string known_type(const std::string& type)
{
	std::string canonical = Canonical(type);
	return BMimeType::IsValid(canonical.c_str()) && IsKnown(canonical) ? canonical : "";
}

// A type found by the members' names counts as a ZIP format of the database.
static std::string zip_format(const std::string& type)
{
	std::string canonical = known_type(type);
	return IsSubclass(canonical, kZip) ? canonical : "";
}

static std::string trimmed(std::string text)
{
	while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
		text.pop_back();
	return text;
}

struct ContentTypesParse {
	std::string found;
};

// An Override whose content type is a document's main part names the
// document's type: "...presentationml.slideshow.main+xml" is
// "...presentationml.slideshow"; Microsoft's macro-enabled ones take ".12".
static void XMLCALL content_type_start(void* data, const XML_Char* name, const XML_Char** attributes)
{
	static constexpr std::string_view kMain = ".main+xml";
	auto* parse = static_cast<ContentTypesParse*>(data);
	std::string_view element(name);
	if (!parse->found.empty() || element.size() < 8
		|| element.substr(element.size() - 8) != "Override")
		return;
	for (int i = 0; attributes[i] != nullptr; i += 2) {
		std::string_view value(attributes[i + 1]);
		if (strcmp(attributes[i], "ContentType") != 0 || value.size() <= kMain.size()
			|| value.substr(value.size() - kMain.size()) != kMain)
			continue;
		std::string type(value.substr(0, value.size() - kMain.size()));
		parse->found = known_type(type);
		if (parse->found.empty())
			parse->found = known_type(type + ".12");
	}
}

static std::string office_main_type(const std::string& xml)
{
	if (xml.size() > INT_MAX)
		return "";
	ContentTypesParse parse;
	XML_Parser parser = XML_ParserCreate(nullptr);
	if (parser == nullptr)
		return "";
	XML_SetUserData(parser, &parse);
	XML_SetStartElementHandler(parser, content_type_start);
	XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), XML_TRUE);
	XML_ParserFree(parser);
	return parse.found;
}

std::string ZipDeclaredType(int fd)
{
	ArchiveReader zip(fd, ArchiveReader::Kind::kZip);
	std::string declared, office;
	bool javaManifest = false, javaClasses = false, androidManifest = false;
	std::string path;
	while (zip.NextMember(&path)) {
		if (path == "mimetype" && declared.empty())
			declared = known_type(trimmed(zip.ReadMember(kMimetypeLimit)));
		else if (path == "[Content_Types].xml" && office.empty())
			office = office_main_type(zip.ReadMember(kContentTypesLimit));
		else if (path == "AndroidManifest.xml")
			androidManifest = true;
		else if (path == "META-INF/MANIFEST.MF")
			javaManifest = true;
		else if (path.size() > 6 && path.compare(path.size() - 6, 6, ".class") == 0)
			javaClasses = true;
	}
	if (!declared.empty())
		return declared;
	if (!office.empty())
		return office;
	if (androidManifest)
		return zip_format("application/vnd.android.package-archive");
	return javaManifest || javaClasses ? zip_format("application/x-java-archive") : "";
}

// Measured on archives made with tar, gzip, bzip2, xz, zstd, lz4 and lzip:
// the database's type for a tar inside each compressor's stream.
static const struct {
	const char* compressor;
	const char* tar;
} kCompressedTars[] = {
	{"application/gzip", "application/x-compressed-tar"},
	{"application/x-bzip", "application/x-bzip-compressed-tar"},
	{"application/x-xz", "application/x-xz-compressed-tar"},
	{"application/x-lzma", "application/x-lzma-compressed-tar"},
	{"application/x-lzip", "application/x-lzip-compressed-tar"},
	{"application/zstd", "application/x-zstd-compressed-tar"},
	{"application/x-lz4", "application/x-lz4-compressed-tar"},
};

std::string CompressedTarType(const std::string& type, int fd)
{
	for (const auto& row : kCompressedTars) {
		if (type != row.compressor)
			continue;
		ArchiveReader tar(fd, ArchiveReader::Kind::kCompressedTar);
		std::string path;
		return tar.NextMember(&path) && IsKnown(row.tar) ? row.tar : "";
	}
	return "";
}

namespace {

// A bounded reader of big-endian EBML numbers.
struct Ebml {
	std::string_view bytes;
	size_t at = 0;

	// An element ID keeps its length marker; a size drops it.
	bool Number(bool keepMarker, uint64_t* value)
	{
		if (at >= bytes.size())
			return false;
		unsigned char first = bytes[at];
		int length = 1;
		while (length <= 8 && !(first & (0x80 >> (length - 1))))
			length++;
		if (length > 8 || at + length > bytes.size())
			return false;
		uint64_t number = keepMarker ? first : first & (0xFF >> length);
		for (int i = 1; i < length; i++)
			number = (number << 8) | static_cast<unsigned char>(bytes[at + i]);
		at += length;
		*value = number;
		return true;
	}
};

struct StreamKinds {
	int audio = 0;
	int video = 0;
};

constexpr uint64_t kEbmlHeader = 0x1A45DFA3;
constexpr uint64_t kSegment = 0x18538067;
constexpr uint64_t kTracks = 0x1654AE6B;
constexpr uint64_t kTrackEntry = 0xAE;
constexpr uint64_t kTrackType = 0x83;
constexpr uint64_t kCluster = 0x1F43B675;

// Walks the elements from `walk.at` to `end`, descending into the segment,
// its tracks and their entries; false once the tracks are done.
bool walk_matroska(Ebml& walk, size_t end, StreamKinds* kinds, int depth)
{
	while (walk.at < end && depth < 4) {
		uint64_t id, size;
		if (!walk.Number(true, &id) || !walk.Number(false, &size))
			return false;
		size_t body = walk.at;
		size_t bodyEnd = size > walk.bytes.size() - body ? walk.bytes.size() : body + size;
		if (id == kSegment || id == kTrackEntry) {
			if (!walk_matroska(walk, bodyEnd, kinds, depth + 1))
				return false;
		} else if (id == kTracks) {
			walk_matroska(walk, bodyEnd, kinds, depth + 1);
			return false;
		} else if (id == kTrackType && size >= 1 && size <= 8 && bodyEnd - body == size) {
			unsigned char kind = walk.bytes[bodyEnd - 1];
			kinds->video += kind == 1;
			kinds->audio += kind == 2;
		} else if (id == kCluster) {
			return false;
		}
		walk.at = bodyEnd;
	}
	return true;
}

StreamKinds matroska_streams(std::string_view bytes)
{
	StreamKinds kinds;
	Ebml walk{bytes};
	uint64_t id, size;
	if (!walk.Number(true, &id) || id != kEbmlHeader || !walk.Number(false, &size))
		return kinds;
	walk.at = size > bytes.size() - walk.at ? bytes.size() : walk.at + size;
	walk_matroska(walk, bytes.size(), &kinds, 0);
	return kinds;
}

// ASF objects are a GUID (16 bytes as stored) and a little-endian size.
constexpr char kAsfHeader[] = "\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C";
constexpr char kAsfStreamProperties[] = "\x91\x07\xDC\xB7\xB7\xA9\xCF\x11\x8E\xE6\x00\xC0\x0C\x20\x53\x65";
constexpr char kAsfAudio[] = "\x40\x9E\x69\xF8\x4D\x5B\xCF\x11\xA8\xFD\x00\x80\x5F\x5C\x44\x2B";
constexpr char kAsfVideo[] = "\xC0\xEF\x19\xBC\x4D\x5B\xCF\x11\xA8\xFD\x00\x80\x5F\x5C\x44\x2B";
constexpr size_t kGuid = 16;

StreamKinds asf_streams(std::string_view bytes)
{
	StreamKinds kinds;
	static constexpr size_t kHeaderSize = kGuid + 8 + 4 + 2;
	if (bytes.size() < kHeaderSize || bytes.substr(0, kGuid) != std::string_view(kAsfHeader, kGuid))
		return kinds;
	size_t at = kHeaderSize;
	while (at + kGuid + 8 <= bytes.size()) {
		uint64_t size = read_little_endian(bytes.data() + at + kGuid, 8);
		if (size < kGuid + 8)
			break;
		if (bytes.substr(at, kGuid) == std::string_view(kAsfStreamProperties, kGuid)
			&& at + kGuid + 8 + kGuid <= bytes.size()) {
			std::string_view kind = bytes.substr(at + kGuid + 8, kGuid);
			kinds.audio += kind == std::string_view(kAsfAudio, kGuid);
			kinds.video += kind == std::string_view(kAsfVideo, kGuid);
		}
		if (size > bytes.size() - at)
			break;
		at += size;
	}
	return kinds;
}

}  // namespace

// The database's types for each container by what its streams are.
static const struct {
	const char* container;
	const char* audio;
	const char* video;
	StreamKinds (*streams)(std::string_view);
} kMediaContainers[] = {
	{"video/x-matroska", "audio/x-matroska", "video/x-matroska", matroska_streams},
	{"video/webm", "audio/webm", "video/webm", matroska_streams},
	{"application/vnd.ms-asf", "audio/x-ms-wma", "video/x-ms-wmv", asf_streams},
};

std::string MediaTypeByStreams(const std::string& type, ContentWindow* content)
{
	for (const auto& row : kMediaContainers) {
		if (type != row.container)
			continue;
		StreamKinds kinds = row.streams(content->Head(ContentWindow::kLimit));
		if (kinds.video > 0)
			return row.video;
		return kinds.audio > 0 ? row.audio : "";
	}
	return "";
}

// An ID3v2 tag's size is four bytes of seven bits each, after its header.
static size_t id3_tag_size(std::string_view bytes)
{
	if (bytes.size() < 10 || bytes.substr(0, 3) != "ID3")
		return 0;
	size_t size = 0;
	for (int i = 6; i < 10; i++)
		size = (size << 7) | (static_cast<unsigned char>(bytes[i]) & 0x7F);
	return 10 + size;
}

std::string MpegAudioLayerType(const std::string& type, ContentWindow* content)
{
	if (type != "audio/mpeg")
		return "";
	std::string_view bytes = content->Head(ContentWindow::kLimit);
	size_t at = id3_tag_size(bytes);
	if (at + 2 > bytes.size())
		return "";
	unsigned char first = bytes[at];
	unsigned char second = bytes[at + 1];
	// Eleven sync bits, then version (2 bits), then layer: 10 is layer II.
	bool frame = first == 0xFF && (second & 0xE0) == 0xE0;
	return frame && ((second >> 1) & 0x3) == 0x2 && IsKnown("audio/mp2") ? "audio/mp2" : "";
}

}  // namespace detection
