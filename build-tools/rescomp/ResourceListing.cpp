/*
 * Walks a resource collection in index order and prints a heading for each entry, then its content
 * in the form its type calls for. A printer chosen by type code checks the data's size or shape
 * first and answers false, with nothing printed, when it does not fit. The hex dump then takes
 * over, so no entry shows half of one form and half of another.
 */
#include "ResourceListing.h"

#include "ResourceText.h"
#include "Variety.h"

#include <AppFileInfo.h>
#include <ByteOrder.h>
#include <ColorMap.h>
#include <Message.h>
#include <Resources.h>

#include <cstring>
#include <string>

static constexpr size_t kHexShown = 64;
static constexpr char kShades[] = "@%#*+=-:";  // dark to light

static std::string quoted(const char* text, size_t length)
{
	std::string result = "\"";
	for (size_t i = 0; i < length; i++) {
		const unsigned char c = text[i];
		if (c == '"' || c == '\\')
			result += {'\\', char(c)};
		else if (c == '\n')
			result += "\\n";
		else if (c == '\t')
			result += "\\t";
		else if (c < ' ' || c >= 0x7f) {
			char escape[5];
			snprintf(escape, sizeof(escape), "\\x%02x", c);
			result += escape;
		} else
			result += char(c);
	}
	return result + "\"";
}

// A code such as 'MIMS' when its four characters are printable, else its number.
static std::string code_text(uint32 code)
{
	std::string c;
	// The most significant byte comes first, so 0x4d494d53 reads 'MIMS'. A quote among the four
	// would end the code early, hence the number in that case.
	append_big_endian(&c, code, 4);
	for (char character : c)
		if (character < ' ' || character >= 0x7f || character == '\'')
			return std::to_string(code);
	return "'" + c + "'";
}

static void print_hex(const char* data, size_t length, FILE* out)
{
	for (size_t i = 0; i < length && i < kHexShown; i++)
		fprintf(out, "%s%02x", i % 16 == 0 ? "\thex " : " ", static_cast<uint8>(data[i]));
	if (length > 0)
		fprintf(out, "\n");
	// 100 bytes show the first 64 and then "36 bytes more"; empty data prints nothing at all.
	if (length > kHexShown)
		fprintf(out, "\t... %zu bytes more\n", length - kHexShown);
}

static bool print_string(const char* data, size_t length, FILE* out)
{
	// The terminating NUL counts in the length: "ab" is stored as 3 bytes. A NUL earlier in the
	// data makes strlen shorter and sends it to the hex dump.
	if (length == 0 || strlen(data) != length - 1)
		return false;
	fprintf(out, "\tstring %s\n", quoted(data, length - 1).c_str());
	return true;
}

static bool print_versions(const char* data, size_t length, FILE* out)
{
	if (length == 0 || length % sizeof(version_info) != 0)
		return false;
	for (size_t offset = 0; offset < length; offset += sizeof(version_info)) {
		version_info info;
		// The copy gives an aligned record, whatever the alignment of the data.
		memcpy(&info, data + offset, sizeof(info));
		// Position alone tells the records apart: the first is the application's, the second the
		// system's.
		const char* kind = offset == 0 ? "app" : offset == sizeof(info) ? "system" : "more";
		const char* variety = variety_name(info.variety);
		fprintf(out, "\t%s version %u.%u.%u %s, internal %u, short %s, long %s\n", kind,
			info.major, info.middle, info.minor,
			variety != nullptr ? variety : std::to_string(info.variety).c_str(), info.internal,
			quoted(info.short_info, strnlen(info.short_info, sizeof(info.short_info))).c_str(),
			quoted(info.long_info, strnlen(info.long_info, sizeof(info.long_info))).c_str());
	}
	return true;
}

static bool print_flags(const char* data, size_t length, FILE* out)
{
	uint32 flags;
	if (length != sizeof(flags))
		return false;
	memcpy(&flags, data, sizeof(flags));
	fprintf(out, "\tflags 0x%08x\n", flags);
	return true;
}

static bool print_message(const char* data, size_t length, FILE* out)
{
	BMessage message;
	if (message.Unflatten(data, length) != B_OK)
		return false;
	fprintf(out, "\tmessage %s with %d fields\n", code_text(message.what).c_str(),
		message.CountNames(B_ANY_TYPE));
	return true;
}

static char shade(uint8 index)
{
	// Transparency is tested before brightness, as a transparent entry still carries a colour.
	const rgb_color& color = system_colors()->color_list[index];
	if (color.alpha == 0)
		return ' ';
	// The weights add up to 1000, so luminance stays within 0 to 255. With eight shades, 0 gives
	// index 0 ('@'), 128 gives 4 ('+') and 255 gives 7 (':'); dividing by 256 keeps the index
	// below 8.
	const int luminance = (299 * color.red + 587 * color.green + 114 * color.blue) / 1000;
	return kShades[luminance * (sizeof(kShades) - 1) / 256];
}

static bool print_icon(type_code type, const char* data, size_t length, FILE* out)
{
	const int32 side = icon_side(type);
	// One byte per pixel, so the size must be exactly the square of the side.
	if (side == 0 || length != size_t(side) * side)
		return false;
	fprintf(out, "\ticon %d x %d\n", side, side);
	for (int32 y = 0; y < side; y++) {
		std::string row;
		for (int32 x = 0; x < side; x++)
			row += shade(static_cast<uint8>(data[y * side + x]));
		fprintf(out, "\t|%s|\n", row.c_str());
	}
	return true;
}

static bool print_content(type_code type, const char* data, size_t length, FILE* out)
{
	switch (type) {
		case B_STRING_TYPE:
		case B_MIME_STRING_TYPE: return print_string(data, length, out);
		case B_VERSION_INFO_TYPE: return print_versions(data, length, out);
		case B_APP_FLAGS_TYPE: return print_flags(data, length, out);
		case B_MESSAGE_TYPE: return print_message(data, length, out);
		case B_LARGE_ICON_TYPE:
		case B_MINI_ICON_TYPE: return print_icon(type, data, length, out);
		default: return false;
	}
}

void list_resources(const BResources& resources, FILE* out)
{
	for (int32 index = 0; index < resources.CountResources(); index++) {
		type_code type;
		int32 id;
		const char* name;
		size_t length;
		resources.GetResourceInfo(index, &type, &id, &name, &length);
		const char* data = static_cast<const char*>(resources.LoadResource(type, id, nullptr));
		fprintf(out, "%s %d %s %zu bytes\n", code_text(type).c_str(), id,
			quoted(name, strlen(name)).c_str(), length);
		// Relies on print_content printing nothing when it returns false.
		if (!print_content(type, data, length, out))
			print_hex(data, length, out);
	}
}
