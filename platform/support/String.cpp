/*
 * Implements BString on a std::string, adding tolerance for null text and out-of-range positions.
 * The constructors and assignment from C strings go through SetTo(), and the editing methods
 * return the object itself so that calls can be chained. An edit with unusable arguments leaves
 * the text as it was.
 */
#include <String.h>

#include <algorithm>
#include <cctype>
#include <cstring>

BString::BString(const char* text)
{
	SetTo(text);
}

BString::BString(const char* text, int32 length)
{
	SetTo(text, length);
}

BString& BString::operator=(const char* text)
{
	return SetTo(text);
}

BString& BString::SetTo(const char* text)
{
	fText.assign(text != nullptr ? text : "");
	return *this;
}

BString& BString::SetTo(const char* text, int32 length)
{
	fText.clear();
	return Append(text, length);
}

// Outside the text this gives 0 rather than failing.
char BString::ByteAt(int32 index) const
{
	if (index < 0 || index >= Length())
		return 0;
	return fText[index];
}

bool BString::operator==(const char* text) const
{
	return fText == (text != nullptr ? text : "");
}

// B_ERROR is -1, so it cannot be mistaken for a position.
static int32 position_or_error(std::string::size_type found)
{
	return found == std::string::npos ? B_ERROR : static_cast<int32>(found);
}

int32 BString::FindFirst(const char* text) const
{
	// B_BAD_VALUE is negative as well, so a test for < 0 covers both failures.
	if (text == nullptr)
		return B_BAD_VALUE;
	return position_or_error(fText.find(text));
}

int32 BString::FindLast(const char* text) const
{
	if (text == nullptr)
		return B_BAD_VALUE;
	return position_or_error(fText.rfind(text));
}

int32 BString::FindLast(char c) const
{
	return position_or_error(fText.rfind(c));
}

BString& BString::Append(const char* text)
{
	if (text != nullptr)
		fText.append(text);
	return *this;
}

BString& BString::Append(const char* text, int32 length)
{
	// Like the C string it wraps, the text ends at its first NUL.
	if (text != nullptr && length > 0)
		fText.append(text, strnlen(text, length));
	return *this;
}

BString& BString::Append(const BString& other)
{
	fText.append(other.fText);
	return *this;
}

BString& BString::Prepend(const char* text)
{
	return Insert(text, 0);
}

BString& BString::Insert(const char* text, int32 position)
{
	// A position equal to Length() is allowed and appends. Anything beyond is ignored, where
	// std::string would throw.
	if (text != nullptr && position >= 0 && position <= Length())
		fText.insert(position, text);
	return *this;
}

BString& BString::Remove(int32 from, int32 length)
{
	// erase() stops at the end of the text: Remove(3, 10) on "hello" leaves "hel".
	if (from >= 0 && from < Length() && length > 0)
		fText.erase(from, length);
	return *this;
}

BString& BString::Truncate(int32 newLength)
{
	// Only shortens; resize() would otherwise pad the text with NULs.
	if (newLength >= 0 && newLength < Length())
		fText.resize(newLength);
	return *this;
}

BString& BString::ToLower()
{
	// Works byte by byte. The unsigned parameter matters, because tolower() is undefined for
	// negative values other than EOF.
	std::transform(fText.begin(), fText.end(), fText.begin(),
		[](unsigned char c) { return static_cast<char>(std::tolower(c)); });
	return *this;
}
