#include "TypeRelations.h"

#include <Message.h>
#include <MimeType.h>

#include <algorithm>

namespace detection {

static const char* const kPlainText = "text/plain";
static const char* const kOctetStream = "application/octet-stream";
// Families whose members a name may stand for one another, measured on
// real files. libmagic tells C from C++ by a few keywords that C headers
// carry too (the database files C++ under C), and MPEG-4 files by their
// major brand (an iPod ringtone says "M4A ", the database files ringtones
// under video). A favicon.ico that holds a PNG is how the web serves icons:
// browsers and icon loaders take either.
static const std::vector<std::vector<const char*>> kFamilies = {
	{"text/x-csrc", "text/x-chdr", "text/x-c++src", "text/x-c++hdr"},
	{"video/mp4", "audio/mp4", "audio/x-m4r", "audio/x-m4b"},
	{"image/vnd.microsoft.icon", "image/png"},
};

static bool same_family(const std::string& a, const std::string& b)
{
	for (const std::vector<const char*>& family : kFamilies) {
		auto in = [&](const std::string& type) {
			return std::find(family.begin(), family.end(), type) != family.end();
		};
		if (in(a) && in(b))
			return true;
	}
	return false;
}

static std::vector<std::string> strings_of(const BMessage& message, const char* field)
{
	std::vector<std::string> strings;
	const char* value;
	for (int32 i = 0; message.FindString(field, i, &value) == B_OK; i++)
		strings.push_back(value);
	return strings;
}

std::string Canonical(const std::string& type)
{
	BString canonical;
	if (BMimeType(type.c_str()).GetCanonicalType(&canonical) != B_OK)
		return type;
	return canonical.String();
}

bool IsSubclass(const std::string& type, const std::string& ancestor)
{
	return BMimeType(type.c_str()).IsSubclassOf(ancestor.c_str());
}

bool IsUnder(const std::string& type, const std::string& ancestor)
{
	if (IsSubclass(type, ancestor))
		return true;
	std::string canonical = Canonical(type);
	std::string other = Canonical(ancestor);
	return canonical != other && same_family(canonical, other);
}

bool IsTextual(const std::string& type)
{
	return Canonical(type) == kPlainText || BMimeType(type.c_str()).IsSubclassOf(kPlainText);
}

bool IsUniversal(const std::string& type)
{
	std::string canonical = Canonical(type);
	return canonical == kPlainText || canonical == kOctetStream;
}

bool HasSubtypes(const std::string& type)
{
	BMessage children;
	BMimeType(type.c_str()).GetSubclasses(&children);
	return !strings_of(children, "types").empty();
}

std::vector<std::string> Parents(const std::string& type)
{
	BMessage parents;
	BMimeType(type.c_str()).GetSuperclasses(&parents);
	return strings_of(parents, "types");
}

bool IsKnown(const std::string& type)
{
	return BMimeType(type.c_str()).IsInstalled();
}

}  // namespace detection
