/*
 * Turns a textual description into resources in two passes: the lexer splits the whole text into
 * tokens, then the parser reads them once, front to back, without backtracking. Key statements
 * fill a table of pixel characters that later icon rows look up, so a key must come before the
 * rows that use it. A resource gathers bytes from its content items and is added only at its
 * "end", once its size fits its type. The first error stops the work with a line number, and
 * resources added before it stay in the collection.
 */
#include "ResourceText.h"

#include "Variety.h"

#include <AppFileInfo.h>
#include <ByteOrder.h>
#include <DataIO.h>
#include <GraphicsDefs.h>
#include <Message.h>
#include <Resources.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The text is kept without quotes and with escapes resolved; the line is the one the token starts
// on, for error messages.
struct Token {
	enum Kind { Word, String, Code, Finish };
	Kind kind;
	std::string text;
	int line;
};

// Bounds icons whose resource type sets no side of its own: at most 256 x 256, or 65536 bytes.
constexpr int64 kMaxIconSide = 256;

// Words and icon rows share this alphabet, so a row is lexed as one word. The characters that
// start a comment, a string or a code are left out, and so cannot serve as pixels.
bool is_pixel_character(char c)
{
	return c > ' ' && c < 0x7f && c != '#' && c != '"' && c != '\'';
}

bool escaped(char c, char* value)
{
	switch (c) {
		case '"': *value = '"'; return true;
		case '\\': *value = '\\'; return true;
		case 'n': *value = '\n'; return true;
		case 't': *value = '\t'; return true;
		default: return false;
	}
}

// Splits the text into tokens; a Finish token ends them.
class Lexer {
public:
	// Keeps a reference only: the text must outlive the lexer.
	explicit Lexer(const std::string& text) : fText(text) {}

	bool Run(std::vector<Token>* tokens, std::string* error)
	{
		while (_SkipSpace()) {
			Token token{Token::Word, "", fLine};
			const char c = fText[fPosition];
			bool good = c == '"' ? _Quoted('"', &token.text)
				: c == '\'' ? _Quoted('\'', &token.text) : _Word(&token.text);
			if (!good) {
				*error = "line " + std::to_string(token.line) + ": " + fError;
				return false;
			}
			if (c == '"')
				token.kind = Token::String;
			else if (c == '\'')
				token.kind = Token::Code;
			tokens->push_back(std::move(token));
		}
		// The parser stops on this token instead of checking bounds, so it must be last. Its text
		// appears in messages about input that ends too soon.
		tokens->push_back({Token::Finish, "end of text", fLine});
		return true;
	}

private:
	// False at the end of the text.
	bool _SkipSpace()
	{
		while (fPosition < fText.size()) {
			const char c = fText[fPosition];
			if (c == '#') {
				// Stops at the newline without taking it, so that the branch below counts the
				// line.
				while (fPosition < fText.size() && fText[fPosition] != '\n')
					fPosition++;
			} else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
				fLine += c == '\n';
				fPosition++;
			} else
				return true;
		}
		return false;
	}

	bool _Word(std::string* text)
	{
		while (fPosition < fText.size() && is_pixel_character(fText[fPosition]))
			text->push_back(fText[fPosition++]);
		// Nothing was taken when the first character is a control character or a byte beyond
		// ASCII.
		if (!text->empty())
			return true;
		fError = "unexpected character";
		return false;
	}

	bool _Quoted(char quote, std::string* text)
	{
		fPosition++;
		// A string ends on its line.
		while (fPosition < fText.size() && fText[fPosition] != quote
			&& fText[fPosition] != '\n') {
			char c = fText[fPosition++];
			// The end is checked before the escaped character is read. A known escape replaces the
			// backslash in c, so \n adds one character to the text.
			if (c == '\\' && (fPosition == fText.size() || !escaped(fText[fPosition++], &c))) {
				fError = "unknown escape";
				return false;
			}
			text->push_back(c);
		}
		if (fPosition == fText.size() || fText[fPosition] != quote) {
			fError = "unterminated quote";
			return false;
		}
		fPosition++;
		// Counted after escapes are resolved. The value is later read as 32 bits, which takes
		// exactly four bytes.
		if (quote == '\'' && text->size() != 4) {
			fError = "a code has four characters";
			return false;
		}
		return true;
	}

	const std::string& fText;
	size_t fPosition = 0;
	int fLine = 1;
	std::string fError;
};

class Parser {
public:
	Parser(std::vector<Token> tokens, BResources* resources)
		:
		fTokens(std::move(tokens)),
		fResources(resources)
	{
		// -1 marks a character without a key, since 0 is a valid colour index.
		std::fill(std::begin(fKeys), std::end(fKeys), -1);
	}

	bool Run(std::string* error)
	{
		while (fTokens[fNext].kind != Token::Finish) {
			const Token& token = _Take();
			bool good = token.kind == Token::Word && token.text == "key" ? _Key()
				: token.kind == Token::Word && token.text == "resource" ? _Resource()
				: _Fail(token, "expected key or resource");
			if (!good) {
				*error = fError;
				return false;
			}
		}
		return true;
	}

private:
	// A resource being read. Each content item appends to data, so two version items make one
	// resource of two records.
	struct Pending {
		type_code type;
		int32 id;
		std::string name;
		std::string data;
	};

	// Never moves past the Finish token: a statement cut short gets it again on each call and
	// fails there. The reference stays valid because the tokens do not change after construction.
	const Token& _Take()
	{
		const Token& token = fTokens[fNext];
		if (token.kind != Token::Finish)
			fNext++;
		return token;
	}

	bool _Fail(const Token& token, const std::string& message)
	{
		fError = "line " + std::to_string(token.line) + ": " + message + " at \""
			+ token.text + "\"";
		return false;
	}

	// Accepts a quoted code wherever a number may stand: 'MIMS' gives 0x4d494d53. The limits are
	// inclusive, and callers rely on them when they narrow the result.
	bool _Number(int64 min, int64 max, int64* value)
	{
		const Token& token = _Take();
		if (token.kind == Token::Code) {
			*value = static_cast<int64>(read_big_endian(token.text.data(), 4));
		} else if (token.kind != Token::Word || !_ParseNumber(token.text, value))
			return _Fail(token, "expected a number");
		if (*value < min || *value > max)
			return _Fail(token, "number out of range");
		return true;
	}

	static bool _ParseNumber(const std::string& text, int64* value)
	{
		const char* first = text.data();
		const char* last = first + text.size();
		// from_chars reads no sign or 0x prefix for an unsigned value, so both are taken off
		// first: "-0x10" becomes 10 in base 16, then -16. A bare "0x" stays decimal and fails at
		// the x.
		const bool negative = first < last && *first == '-';
		first += negative;
		int base = 10;
		if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
			first += 2;
			base = 16;
		}
		uint64 magnitude;
		auto [end, error] = std::from_chars(first, last, magnitude, base);
		// The whole word must be consumed, so "12a" is refused. The cap at INT64_MAX lets the
		// negation below never overflow.
		if (error != std::errc() || end != last || magnitude > uint64(INT64_MAX))
			return false;
		*value = negative ? -int64(magnitude) : int64(magnitude);
		return true;
	}

	bool _String(std::string* text)
	{
		const Token& token = _Take();
		if (token.kind != Token::String)
			return _Fail(token, "expected a string");
		*text = token.text;
		return true;
	}

	bool _Key()
	{
		const Token& key = _Take();
		if (key.kind != Token::Word || key.text.size() != 1)
			return _Fail(key, "expected one pixel character");
		int64 index;
		if (!_Number(0, 255, &index))
			return false;
		// A repeated key replaces the earlier index for the rows that follow; rows already read
		// hold their indexes and do not change.
		fKeys[static_cast<uint8>(key.text[0])] = static_cast<int16>(index);
		return true;
	}

	bool _Resource()
	{
		Pending resource;
		int64 type, id;
		if (!_Number(0, UINT32_MAX, &type) || !_Number(INT32_MIN, INT32_MAX, &id)
			|| !_String(&resource.name))
			return false;
		resource.type = static_cast<type_code>(type);
		resource.id = static_cast<int32>(id);
		// Ends on missing input too: the Finish token is not a word, so _Content refuses it.
		for (;;) {
			const Token& token = _Take();
			if (token.kind == Token::Word && token.text == "end")
				return _Finish(token, resource);
			if (!_Content(token, &resource))
				return false;
		}
	}

	bool _Content(const Token& token, Pending* resource)
	{
		if (token.kind != Token::Word)
			return _Fail(token, "expected content or end");
		if (token.text == "string")
			return _StringContent(resource);
		if (token.text == "uint32")
			return _Uint32Content(resource);
		if (token.text == "version")
			return _VersionContent(token, resource);
		if (token.text == "message")
			return _MessageContent(token, resource);
		if (token.text == "icon")
			return _IconContent(token, resource);
		return _Fail(token, "expected content or end");
	}

	bool _StringContent(Pending* resource)
	{
		std::string text;
		if (!_String(&text))
			return false;
		// The extra byte is the terminating NUL, which belongs to the stored string.
		resource->data.append(text.c_str(), text.size() + 1);
		return true;
	}

	bool _Uint32Content(Pending* resource)
	{
		int64 value;
		if (!_Number(0, UINT32_MAX, &value))
			return false;
		const uint32 number = static_cast<uint32>(value);
		// Stored in the machine's own byte order, as print_flags in ResourceListing.cpp reads it
		// back.
		resource->data.append(reinterpret_cast<const char*>(&number), sizeof(number));
		return true;
	}

	bool _VersionContent(const Token& token, Pending* resource)
	{
		// Zeroed so that the texts copied in below, without their NUL, end in one.
		version_info info = {};
		int64 major, middle, minor, internal;
		if (!_Number(0, UINT32_MAX, &major) || !_Number(0, UINT32_MAX, &middle)
			|| !_Number(0, UINT32_MAX, &minor) || !_Variety(&info.variety)
			|| !_Number(0, UINT32_MAX, &internal))
			return false;
		std::string shortInfo, longInfo;
		if (!_String(&shortInfo) || !_String(&longInfo))
			return false;
		// A text as long as its field is refused as well, to leave room for the NUL.
		if (shortInfo.size() >= sizeof(info.short_info) || longInfo.size() >= sizeof(info.long_info))
			return _Fail(token, "version text too long");
		info.major = major;
		info.middle = middle;
		info.minor = minor;
		info.internal = internal;
		memcpy(info.short_info, shortInfo.c_str(), shortInfo.size());
		memcpy(info.long_info, longInfo.c_str(), longInfo.size());
		resource->data.append(reinterpret_cast<const char*>(&info), sizeof(info));
		return true;
	}

	bool _Variety(uint32* variety)
	{
		// Looks at the token without taking it: if it names no variety, _Number has to read the
		// same one.
		const Token& token = fTokens[fNext];
		if (token.kind == Token::Word && variety_from_name(token.text, variety)) {
			_Take();
			return true;
		}
		int64 number;
		if (!_Number(0, UINT32_MAX, &number))
			return false;
		*variety = static_cast<uint32>(number);
		return true;
	}

	bool _MessageContent(const Token& token, Pending* resource)
	{
		int64 what;
		if (!_Number(0, UINT32_MAX, &what))
			return false;
		// The message carries only its what code; the text form has no way to give it fields.
		BMessage message(static_cast<uint32>(what));
		BMallocIO flattened;
		if (message.Flatten(&flattened) != B_OK)
			return _Fail(token, "cannot flatten the message");
		resource->data.append(static_cast<const char*>(flattened.Buffer()),
			flattened.BufferLength());
		return true;
	}

	bool _IconContent(const Token& token, Pending* resource)
	{
		int64 width, height;
		if (!_Number(1, kMaxIconSide, &width) || !_Number(1, kMaxIconSide, &height))
			return false;
		// 0 means the type prescribes no side, and any size within kMaxIconSide will do.
		const int32 side = icon_side(resource->type);
		if (side != 0 && (width != side || height != side))
			return _Fail(token, "this type holds an icon of " + std::to_string(side) + " x "
				+ std::to_string(side));
		std::vector<uint8> pixels;
		for (int64 y = 0; y < height; y++)
			if (!_IconRow(static_cast<int32>(width), &pixels))
				return false;
		resource->data.append(pixels.begin(), pixels.end());
		return true;
	}

	bool _IconRow(int32 width, std::vector<uint8>* pixels)
	{
		const Token& row = _Take();
		if (row.kind != Token::Word || row.text.size() != size_t(width))
			return _Fail(row, "expected a row of " + std::to_string(width) + " pixels");
		for (char c : row.text) {
			// The cast keeps the character from being a negative index. Each pixel becomes the
			// single byte its key gave.
			const int16 index = fKeys[static_cast<uint8>(c)];
			if (index < 0)
				return _Fail(row, std::string("no key for the pixel '") + c + "'");
			pixels->push_back(static_cast<uint8>(index));
		}
		return true;
	}

	bool _Finish(const Token& end, const Pending& resource)
	{
		// Checks the sum of all content items: two large icons in one resource make 2048 bytes
		// where 1024 are due, and are refused.
		if (!has_fixed_form(resource.type, resource.data.size()))
			return _Fail(end, "wrong size for the resource's type");
		status_t status = fResources->AddResource(resource.type, resource.id,
			resource.data.data(), resource.data.size(), resource.name.c_str());
		if (status == B_NAME_IN_USE)
			return _Fail(end, "a resource of this type and id exists already");
		if (status != B_OK)
			return _Fail(end, "cannot add the resource");
		return true;
	}

	// True as well for types with no fixed form, whose data may have any size, even none.
	static bool has_fixed_form(type_code type, size_t size)
	{
		const int32 side = icon_side(type);
		if (side != 0)
			return size == size_t(side) * side;
		if (type == B_APP_FLAGS_TYPE)
			return size == sizeof(uint32);
		if (type == B_VERSION_INFO_TYPE)
			return size > 0 && size % sizeof(version_info) == 0;
		return true;
	}

	std::vector<Token> fTokens;
	size_t fNext = 0;
	// Borrowed from the caller, who keeps ownership.
	BResources* fResources;
	int16 fKeys[256];  // the CMAP8 index of each pixel character, or -1
	std::string fError;
};

}  // namespace

// The side in pixels of the two icon types, or 0 for every other type. The parser and the listing
// both take their size checks from it.
int32 icon_side(type_code type)
{
	switch (type) {
		case B_LARGE_ICON_TYPE: return B_LARGE_ICON;
		case B_MINI_ICON_TYPE: return B_MINI_ICON;
		default: return 0;
	}
}

bool read_resource_text(const std::string& text, BResources* resources, std::string* error)
{
	std::vector<Token> tokens;
	// The whole text is lexed before parsing starts, so a bad quote or character anywhere leaves
	// the resources untouched.
	if (!Lexer(text).Run(&tokens, error))
		return false;
	return Parser(std::move(tokens), resources).Run(error);
}
