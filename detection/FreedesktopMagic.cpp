#include "FreedesktopMagic.h"

#include "ContentWindow.h"

#include <Message.h>
#include <MimeType.h>
#include <SystemCalls.h>

#include <expat.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>

// How the database's own sniffing ranks a matching root element.
static constexpr int kRootPriority = 80;

// One line of a section: the value (masked) at some position from offset
// to offset + range - 1, and the lines indented under it, of which one at
// least must match as well.
struct FreedesktopMagic::Matchlet {
	int indent = 0;
	size_t offset = 0;
	size_t range = 1;
	std::string value;
	std::string mask;  // empty: all bits
};

struct FreedesktopMagic::Section {
	int priority;
	std::string type;
	std::vector<Matchlet> lines;
};

// The whole of a small database file; empty when it can't be read.
static std::string read_whole(const std::string& path)
{
	std::string content;
	int fd = sys::open(path.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return content;
	char buffer[16384];
	while (true) {
		ssize_t length = sys::read(fd, buffer, sizeof(buffer));
		if (length < 0 && errno == EINTR)
			continue;
		if (length <= 0)
			break;
		content.append(buffer, length);
	}
	sys::close(fd);
	return content;
}

// Reads a decimal number at `at`; false when there is none.
static bool read_number(std::string_view data, size_t* at, size_t* number)
{
	size_t start = *at;
	*number = 0;
	while (*at < data.size() && data[*at] >= '0' && data[*at] <= '9' && *number < (1u << 30))
		*number = *number * 10 + (data[(*at)++] - '0');
	return *at > start;
}

// Magic values are big-endian; "host" words are swapped on little-endian
// machines, as the format says.
static void to_host_order(std::string* bytes, size_t wordSize)
{
	if constexpr (std::endian::native == std::endian::little) {
		if (wordSize <= 1 || bytes->size() % wordSize != 0)
			return;
		for (size_t i = 0; i < bytes->size(); i += wordSize)
			std::reverse(bytes->begin() + i, bytes->begin() + i + wordSize);
	}
}

// One matchlet line from `at` to its newline; false (and `at` past the
// line) when the line is of a form this reader does not know.
static bool parse_matchlet(std::string_view data, size_t* at, FreedesktopMagic::Matchlet* line)
{
	size_t indent = 0;
	if (data[*at] != '>' && !read_number(data, at, &indent))
		return false;
	line->indent = static_cast<int>(indent);
	size_t length = 0;
	if (*at >= data.size() || data[(*at)++] != '>' || !read_number(data, at, &line->offset)
		|| *at + 3 > data.size() || data[(*at)++] != '=')
		return false;
	length = (static_cast<unsigned char>(data[*at]) << 8) | static_cast<unsigned char>(data[*at + 1]);
	*at += 2;
	if (*at + length > data.size())
		return false;
	line->value = data.substr(*at, length);
	*at += length;
	size_t wordSize = 1;
	while (*at < data.size() && data[*at] != '\n') {
		char marker = data[(*at)++];
		if (marker == '&' && *at + length <= data.size()) {
			line->mask = data.substr(*at, length);
			*at += length;
		} else if (marker == '~') {
			if (!read_number(data, at, &wordSize))
				return false;
		} else if (marker == '+') {
			if (!read_number(data, at, &line->range))
				return false;
		} else {
			return false;
		}
	}
	to_host_order(&line->value, wordSize);
	to_host_order(&line->mask, wordSize);
	return true;
}

// Goes past the end of the current line.
static void skip_line(std::string_view data, size_t* at)
{
	size_t end = data.find('\n', *at);
	*at = end == std::string_view::npos ? data.size() : end + 1;
}

void FreedesktopMagic::_ReadMagic(const std::string& path, std::vector<std::string>* defined)
{
	static constexpr std::string_view kHeader("MIME-Magic\0\n", 12);
	std::string file = read_whole(path);
	std::string_view data(file);
	if (data.substr(0, kHeader.size()) != kHeader)
		return;
	std::vector<std::string> here;
	Section* section = nullptr;
	size_t at = kHeader.size();
	while (at < data.size()) {
		if (data[at] == '[') {
			size_t end = data.find("]\n", at);
			size_t colon = data.find(':', at);
			if (end == std::string_view::npos || colon == std::string_view::npos || colon > end)
				return;
			std::string type(data.substr(colon + 1, end - colon - 1));
			int priority = atoi(std::string(data.substr(at + 1, colon - at - 1)).c_str());
			at = end + 2;
			section = nullptr;
			if (std::find(defined->begin(), defined->end(), type) != defined->end())
				continue;
			here.push_back(type);
			fSections.push_back({priority, type, {}});
			section = &fSections.back();
			continue;
		}
		Matchlet line;
		bool known = parse_matchlet(data, &at, &line);
		skip_line(data, &at);
		if (known && section != nullptr && line.value != "__NOMAGIC__")
			section->lines.push_back(std::move(line));
	}
	defined->insert(defined->end(), here.begin(), here.end());
}

void FreedesktopMagic::_ReadNamespaces(const std::string& path)
{
	const size_t earlier = fRoots.size();
	std::string file = read_whole(path);
	std::string_view data(file);
	while (!data.empty()) {
		size_t end = data.find('\n');
		std::string_view line = data.substr(0, end);
		data.remove_prefix(end == std::string_view::npos ? data.size() : end + 1);
		size_t first = line.find(' ');
		size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
		if (second == std::string_view::npos)
			continue;
		Root root{std::string(line.substr(0, first)),
			std::string(line.substr(first + 1, second - first - 1)),
			std::string(line.substr(second + 1))};
		bool defined = std::any_of(fRoots.begin(), fRoots.begin() + earlier,
			[&](const Root& known) { return known.type == root.type; });
		if (!defined)
			fRoots.push_back(std::move(root));
	}
}

static std::vector<std::string> database_directories()
{
	BMessage message;
	BMimeType::GetDatabaseDirectories(&message);
	std::vector<std::string> directories;
	const char* directory;
	for (int32 i = 0; message.FindString("directories", i, &directory) == B_OK; i++)
		directories.push_back(directory);
	return directories;
}

const FreedesktopMagic& FreedesktopMagic::Default()
{
	// Never destroyed: threads may still ask while the process exits.
	static const FreedesktopMagic* magic = new FreedesktopMagic(database_directories());
	return *magic;
}

FreedesktopMagic::FreedesktopMagic(const std::vector<std::string>& directories)
{
	std::vector<std::string> defined;
	for (const std::string& directory : directories) {
		_ReadMagic(directory + "/magic", &defined);
		_ReadNamespaces(directory + "/XMLnamespaces");
	}
	std::stable_sort(fSections.begin(), fSections.end(),
		[](const Section& a, const Section& b) { return a.priority > b.priority; });
}

FreedesktopMagic::~FreedesktopMagic() = default;

static bool matches_at(std::string_view content, size_t position, const FreedesktopMagic::Matchlet& line)
{
	if (position + line.value.size() > content.size())
		return false;
	for (size_t i = 0; i < line.value.size(); i++) {
		unsigned char mask = line.mask.empty() ? 0xFF : line.mask[i];
		if ((content[position + i] & mask) != (line.value[i] & mask))
			return false;
	}
	return true;
}

static bool matches_line(std::string_view content, const FreedesktopMagic::Matchlet& line)
{
	for (size_t position = line.offset; position < line.offset + line.range; position++)
		if (matches_at(content, position, line))
			return true;
	return false;
}

// Whether the line at `index` matches together with one of the lines
// indented under it; `*next` becomes the index after its subtree.
static bool matches_tree(std::string_view content, const std::vector<FreedesktopMagic::Matchlet>& lines,
	size_t index, size_t* next)
{
	const int indent = lines[index].indent;
	bool matched = matches_line(content, lines[index]);
	size_t child = index + 1;
	bool anyChild = false;
	bool childMatched = false;
	while (child < lines.size() && lines[child].indent > indent) {
		if (lines[child].indent == indent + 1) {
			anyChild = true;
			size_t after;
			if (matched && !childMatched && matches_tree(content, lines, child, &after))
				childMatched = true;
		}
		child++;
	}
	*next = child;
	return matched && (!anyChild || childMatched);
}

static bool section_matches(std::string_view content, const FreedesktopMagic::Section& section)
{
	for (size_t index = 0; index < section.lines.size();) {
		if (section.lines[index].indent != 0) {
			index++;
			continue;
		}
		size_t next;
		if (matches_tree(content, section.lines, index, &next))
			return true;
		index = next;
	}
	return false;
}

std::vector<FreedesktopMagic::Match> FreedesktopMagic::Identify(ContentWindow* content) const
{
	std::vector<Match> matches;
	std::string_view bytes = content->Head(ContentWindow::kLimit);
	std::string root = RootType(content);
	if (!root.empty())
		matches.push_back({root, kRootPriority, -1});
	for (size_t i = 0; i < fSections.size(); i++) {
		const Section& section = fSections[i];
		bool known = std::any_of(matches.begin(), matches.end(),
			[&](const Match& match) { return match.type == section.type; });
		if (!known && section_matches(bytes, section))
			matches.push_back({section.type, section.priority, static_cast<int>(i)});
	}
	std::stable_sort(matches.begin(), matches.end(),
		[](const Match& a, const Match& b) { return a.priority > b.priority; });
	return matches;
}

static bool same_test(const FreedesktopMagic::Matchlet& a, const FreedesktopMagic::Matchlet& b)
{
	return a.offset == b.offset && a.range == b.range && a.value == b.value && a.mask == b.mask;
}

bool FreedesktopMagic::SaysMoreThan(const Match& match, const std::string& type) const
{
	if (match.section < 0)
		return true;
	for (const Matchlet& line : fSections[match.section].lines) {
		bool tested = std::any_of(fSections.begin(), fSections.end(), [&](const Section& other) {
			return other.type == type && std::any_of(other.lines.begin(), other.lines.end(),
				[&](const Matchlet& known) { return same_test(line, known); });
		});
		if (!tested)
			return true;
	}
	return false;
}

bool FreedesktopMagic::_HasRootRule(const std::string& type) const
{
	return std::any_of(fRoots.begin(), fRoots.end(),
		[&](const Root& root) { return root.type == type; });
}

FreedesktopMagic::Verdict FreedesktopMagic::Test(const std::string& type,
	ContentWindow* content, int minimumPriority) const
{
	bool hasRules = _HasRootRule(type);
	if (hasRules && RootType(content) == type)
		return Verdict::kMatches;
	std::string_view bytes = content->Head(ContentWindow::kLimit);
	for (const Section& section : fSections) {
		if (section.type != type || section.lines.empty() || section.priority < minimumPriority)
			continue;
		hasRules = true;
		if (section_matches(bytes, section))
			return Verdict::kMatches;
	}
	return hasRules ? Verdict::kContradicts : Verdict::kNoRules;
}

struct RootParse {
	XML_Parser parser;
	std::string namespaceURI;
	std::string localName;
	bool found = false;
};

static void XMLCALL root_start(void* data, const XML_Char* name, const XML_Char**)
{
	auto* parse = static_cast<RootParse*>(data);
	std::string_view qualified(name);
	size_t separator = qualified.find(' ');
	if (separator == std::string_view::npos) {
		parse->localName = qualified;
	} else {
		parse->namespaceURI = qualified.substr(0, separator);
		parse->localName = qualified.substr(separator + 1);
	}
	parse->found = true;
	XML_StopParser(parse->parser, XML_FALSE);
}

std::string FreedesktopMagic::RootType(ContentWindow* content) const
{
	std::string_view bytes = content->Head(ContentWindow::kLimit);
	if (fRoots.empty() || bytes.empty() || bytes.size() > INT_MAX)
		return "";
	RootParse parse;
	parse.parser = XML_ParserCreateNS(nullptr, ' ');
	if (parse.parser == nullptr)
		return "";
	XML_SetUserData(parse.parser, &parse);
	XML_SetStartElementHandler(parse.parser, root_start);
	XML_Parse(parse.parser, bytes.data(), static_cast<int>(bytes.size()), XML_FALSE);
	XML_ParserFree(parse.parser);
	if (!parse.found)
		return "";
	for (const Root& root : fRoots)
		if (root.namespaceURI == parse.namespaceURI && root.localName == parse.localName)
			return root.type;
	return "";
}
