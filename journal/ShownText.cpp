/*
 * Walks the text once, taking a valid UTF-8 sequence whole and any other byte singly, and picks
 * for each a C escape, a hex code or the bytes unchanged.
 */
#include "ShownText.h"

#include <cstdio>
#include <string>

namespace {

// The length of the valid UTF-8 sequence of more than one byte at `text`
// and its code point; 0 for none.
size_t Sequence(const unsigned char* text, unsigned* codePoint)
{
	unsigned char lead = text[0];
	size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
	// 0xF5 and above also pass the test for three bytes, so they are refused here.
	if (length == 0 || lead > 0xF4)
		return 0;
	unsigned value = lead & (0x7F >> length);
	// The closing NUL is no continuation byte, so a sequence cut short returns before reading past
	// the text's end.
	for (size_t i = 1; i < length; i++) {
		if ((text[i] & 0xC0) != 0x80)
			return 0;
		value = value << 6 | (text[i] & 0x3F);
	}
	const unsigned smallest[] = {0, 0, 0x80, 0x800, 0x10000};
	// Overlong forms fail here: E0 80 80 gives 0, below the 0x800 that three bytes need.
	if (value < smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
		return 0;
	*codePoint = value;
	return length;
}

const char* CEscape(unsigned char c)
{
	switch (c) {
		case 0x07: return "\\a";
		case 0x08: return "\\b";
		case '\t': return "\\t";
		case '\n': return "\\n";
		case 0x0B: return "\\v";
		case 0x0C: return "\\f";
		case '\r': return "\\r";
		case 0x1B: return "\\e";
		case '\\': return "\\\\";
		default: return nullptr;
	}
}

void AppendCode(std::string* shown, const char* format, unsigned value)
{
	char code[8];
	snprintf(code, sizeof(code), format, value);
	*shown += code;
}

}  // namespace

BString ShownText(const char* text)
{
	std::string shown;
	const auto* bytes = reinterpret_cast<const unsigned char*>(text);
	for (size_t i = 0; bytes[i] != '\0';) {
		unsigned char c = bytes[i];
		unsigned codePoint = 0;
		size_t length = c >= 0x80 ? Sequence(bytes + i, &codePoint) : 0;
		if (const char* escape = CEscape(c)) {
			shown += escape;
		} else if (c < 0x20 || c == 0x7F || (length == 0 && c >= 0x80 && c <= 0x9F)) {
			AppendCode(&shown, "\\x%02x", c);
		} else if (length > 0 && codePoint <= 0x9F) {
			AppendCode(&shown, "\\u%04x", codePoint);
		} else {
			shown.append(text + i, length > 0 ? length : 1);
		}
		i += length > 0 ? length : 1;
	}
	return BString(shown.c_str());
}
