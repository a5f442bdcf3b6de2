#include "TypeRelations.h"

#include <Message.h>
#include <MimeType.h>

namespace detection {

static const char* const kPlainText = "text/plain";
static const char* const kOctetStream = "application/octet-stream";
static const char* const kCSource = "text/x-csrc";
static const char* const kCppSource = "text/x-c++src";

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
	BMimeType mime(type.c_str());
	if (mime.IsSubclassOf(ancestor.c_str()))
		return true;
	if (Canonical(ancestor) != kCppSource)
		return false;
	std::string canonical = Canonical(type);
	return canonical == kCSource || mime.IsSubclassOf(kCSource);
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
