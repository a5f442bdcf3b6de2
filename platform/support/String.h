// BString: a byte string that owns its text. String() is never null.
#pragma once

#include <SupportDefs.h>

#include <string>

class BString {
public:
	BString() = default;
	// Not explicit, so a C string can be passed wherever a BString is expected. Null gives an
	// empty string.
	BString(const char* text);
	BString(const char* text, int32 length);
	BString(const BString& other) = default;

	BString& operator=(const BString& other) = default;
	BString& operator=(const char* text);
	BString& SetTo(const char* text);
	BString& SetTo(const char* text, int32 length);

	// The pointer belongs to this object and must not be used after the text is changed or the
	// object destroyed.
	const char* String() const { return fText.c_str(); }
	// Counts bytes, not characters: a two-byte UTF-8 letter counts as 2.
	int32 Length() const { return static_cast<int32>(fText.size()); }
	char ByteAt(int32 index) const;

	// Null compares equal to an empty string.
	bool operator==(const char* text) const;
	bool operator==(const BString& other) const { return fText == other.fText; }
	bool operator!=(const char* text) const { return !(*this == text); }
	bool operator!=(const BString& other) const { return !(*this == other); }
	// Orders by byte value, so "Z" comes before "a".
	bool operator<(const BString& other) const { return fText < other.fText; }

	// Positions count bytes from 0; a text that is not found gives B_ERROR.
	int32 FindFirst(const char* text) const;
	int32 FindLast(const char* text) const;
	int32 FindLast(char c) const;

	BString& Append(const char* text);
	// Takes at most `length` bytes and stops earlier at a NUL; a length of 0 or less adds nothing.
	BString& Append(const char* text, int32 length);
	BString& Append(const BString& other);
	// The operators are other spellings of Append(), so null text adds nothing here either.
	BString& operator<<(const char* text) { return Append(text); }
	BString& operator<<(const BString& other) { return Append(other); }
	BString& operator+=(const char* text) { return Append(text); }
	BString& operator+=(const BString& other) { return Append(other); }
	BString& Prepend(const char* text);
	BString& Insert(const char* text, int32 position);
	BString& Remove(int32 from, int32 length);
	BString& Truncate(int32 newLength);
	BString& ToLower();

private:
	std::string fText;
};
