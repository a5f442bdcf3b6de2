#include "ArchiveEvidence.h"

#include "ArchiveReader.h"
#include "TypeRelations.h"

#include <MimeType.h>

#include <expat.h>

#include <climits>
#include <cstring>
#include <string_view>

static const char* const kZip = "application/zip";
// Enough for the [Content_Types].xml of any real document.
static constexpr size_t kContentTypesLimit = 256 * 1024;
static constexpr size_t kMimetypeLimit = 256;

// A type the ZIP declares in a member of its own counts when the database
// knows it, filed under ZIP or not (it files Krita under nothing).
static std::string known_type(const std::string& type)
{
	std::string canonical = detection::Canonical(type);
	return BMimeType::IsValid(canonical.c_str()) && detection::IsKnown(canonical) ? canonical : "";
}

// A type found by the members' names counts as a ZIP format of the database.
static std::string zip_format(const std::string& type)
{
	std::string canonical = known_type(type);
	return detection::IsSubclass(canonical, kZip) ? canonical : "";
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

const ArchiveEvidence& ArchiveEvidence::Default()
{
	static const ArchiveEvidence evidence;
	return evidence;
}

std::string ArchiveEvidence::ZipDeclaredType(int fd) const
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

bool ArchiveEvidence::HoldsTar(int fd) const
{
	ArchiveReader tar(fd, ArchiveReader::Kind::kCompressedTar);
	std::string path;
	return tar.NextMember(&path);
}
