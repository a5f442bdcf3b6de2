/*
 * Tells a media file's type from its leading bytes. For a container type, the Matroska and ASF
 * readers each count audio and video streams, and the counts choose between the two types in the
 * container's row. For MPEG audio, the first frame header after an ID3v2 tag gives the layer. An
 * empty string means no finding, and data cut off by the window ends a walk but keeps what was
 * counted.
 */
#include "StreamEvidence.h"

#include "ContentWindow.h"
#include "TypeKinds.h"
#include "TypeRelations.h"

#include <ByteOrder.h>

#include <cstdint>
#include <string_view>

namespace detection {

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
		// The leading zero bits of the first byte give the length: 0x82 is one byte long, 0x40
		// starts two. A zero first byte has no marker, reaches length 9 and is refused.
		while (length <= 8 && !(first & (0x80 >> (length - 1))))
			length++;
		if (length > 8 || at + length > bytes.size())
			return false;
		// As a size, 0x82 loses its marker and reads as 2; as an ID it would stay 0x82.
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
	// Segment, tracks, entry and track type sit at depths 0 to 3, so four levels suffice and
	// nested input cannot recurse further.
	while (walk.at < end && depth < 4) {
		uint64_t id, size;
		if (!walk.Number(true, &id) || !walk.Number(false, &size))
			return false;
		size_t body = walk.at;
		// Compared by subtraction, because body + size could overflow with a huge size. An element
		// running past the window is cut at its end.
		size_t bodyEnd = size > walk.bytes.size() - body ? walk.bytes.size() : body + size;
		if (id == kSegment || id == kTrackEntry) {
			if (!walk_matroska(walk, bodyEnd, kinds, depth + 1))
				return false;
		} else if (id == kTracks) {
			walk_matroska(walk, bodyEnd, kinds, depth + 1);
			// Stops the whole walk, whatever the inner call returned; the counts are already in
			// `kinds`.
			return false;
		} else if (id == kTrackType && size >= 1 && size <= 8 && bodyEnd - body == size) {
			// The number is big-endian, so its last byte holds the small values tested here; the
			// condition above makes sure that byte was not cut off.
			unsigned char kind = walk.bytes[bodyEnd - 1];
			kinds->video += kind == 1;
			kinds->audio += kind == 2;
		} else if (id == kCluster) {
			return false;
		}
		// Also skips whatever a nested walk left unread, or overshot, in this element.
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
		// An object is at least its own 24-byte header; a smaller size, such as 0, would keep the
		// loop from advancing.
		if (size < kGuid + 8)
			break;
		if (bytes.substr(at, kGuid) == std::string_view(kAsfStreamProperties, kGuid)
			&& at + kGuid + 8 + kGuid <= bytes.size()) {
			std::string_view kind = bytes.substr(at + kGuid + 8, kGuid);
			kinds.audio += kind == std::string_view(kAsfAudio, kGuid);
			kinds.video += kind == std::string_view(kAsfVideo, kGuid);
		}
		// Checked after the stream kind is read, so an object cut off by the window still counts.
		if (size > bytes.size() - at)
			break;
		at += size;
	}
	return kinds;
}

}  // namespace

std::string MediaTypeByStreams(const std::string& type, ContentWindow* content)
{
	const Container* container = ContainerOf(type);
	// Containers without an audio type in their row are left before any content is read.
	if (container == nullptr || container->audio == nullptr)
		return "";
	std::string_view head = content->Head(ContentWindow::kLimit);
	StreamKinds kinds = matroska_streams(head);
	StreamKinds asf = asf_streams(head);
	// The sums never mix formats: each reader returns zeros unless the bytes begin with its own
	// signature.
	kinds.audio += asf.audio;
	kinds.video += asf.video;
	if (kinds.video > 0)
		return container->video;
	return kinds.audio > 0 ? container->audio : "";
}

// An ID3v2 tag's size is four bytes of seven bits each, after its header.
static size_t id3_tag_size(std::string_view bytes)
{
	if (bytes.size() < 10 || bytes.substr(0, 3) != "ID3")
		return 0;
	size_t size = 0;
	// Sizes 00 00 02 01 give 2 * 128 + 1 = 257, so the function returns 267 with the header.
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
	// A tag longer than the window, as with a large cover picture, hides the first frame and
	// leaves the layer untold.
	if (at + 2 > bytes.size())
		return "";
	unsigned char first = bytes[at];
	unsigned char second = bytes[at + 1];
	// Eleven sync bits, then version (2 bits), then layer: 10 is layer II.
	bool frame = first == 0xFF && (second & 0xE0) == 0xE0;
	// A second byte of 0xFD gives layer bits 10, so layer II; 0xFB gives 01 and an empty answer.
	return frame && ((second >> 1) & 0x3) == 0x2 && IsKnown("audio/mp2") ? "audio/mp2" : "";
}

}  // namespace detection
