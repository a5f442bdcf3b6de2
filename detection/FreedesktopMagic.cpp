/*
 * Loads content rules from each directory's `magic` and `XMLnamespaces` files into flat tables,
 * then answers which types a file's first bytes match. Sections name a run of lines by index and
 * lines view the stored file bytes, so loading must finish, sorting included, before a question is
 * asked; after that the tables stay constant. Identify and Test both go through _Match, which
 * walks a section's indented lines as trees, and through RootType, which has expat read up to the
 * first element. The content comes from the caller's ContentWindow, which bounds how far rules can
 * look.
 */
#include "FreedesktopMagic.h"

#include "ContentWindow.h"

#include <ByteOrder.h>
#include <Message.h>
#include <MimeType.h>
#include <WholeFile.h>

#include <expat.h>

#include <algorithm>
#include <bit>
#include <climits>

// How the database's own sniffing ranks a matching root element.
static constexpr int kRootPriority = 80;
// How far into a document its root element is looked for.
static constexpr size_t kRootExtent = 16 * 1024;

// The whole of a small database file; empty when it can't be read.
static std::string read_whole(const std::string& path)
{
	std::string content;
	read_whole_file(path, &content);
	return content;
}

// Reads a decimal number at `at`; false when there is none.
static bool read_number(std::string_view data, size_t* at, size_t* number)
{
	size_t start = *at;
	*number = 0;
	// Digits stop being taken once the number reaches 2^30. The rest stay unread, so a matchlet
	// line with a longer number fails at the next character it expects.
	while (*at < data.size() && data[*at] >= '0' && data[*at] <= '9' && *number < (1u << 30))
		*number = *number * 10 + (data[(*at)++] - '0');
	return *at > start;
}

// One matchlet line from `at` up to its newline; false when the line is of
// a form this reader does not know (the caller then skips to the newline).
static bool parse_matchlet(std::string_view data, size_t* at, FreedesktopMagic::Matchlet* line)
{
	size_t indent = 0;
	// The indent may be left out and is then 0: ">4=" is a top line at offset 4, "1>4=" a line
	// under one.
	if (*at < data.size() && data[*at] != '>' && !read_number(data, at, &indent))
		return false;
	*line = {static_cast<int>(indent), 0, 1, {}, {}, 1};
	if (*at >= data.size() || data[(*at)++] != '>' || !read_number(data, at, &line->offset)
		|| *at + 3 > data.size() || data[(*at)++] != '=')
		return false;
	// Value and mask are raw bytes that may hold a newline themselves, so both are taken by this
	// two-byte length and not by looking for the line's end.
	size_t length = read_big_endian(data.data() + *at, 2);
	*at += 2;
	if (*at + length > data.size())
		return false;
	line->value = data.substr(*at, length);
	*at += length;
	while (*at < data.size() && data[*at] != '\n') {
		char marker = data[(*at)++];
		// A mask has no length of its own: it is as long as the value. One cut off by the end of
		// the data falls through to the refusal below.
		if (marker == '&' && *at + length <= data.size()) {
			line->mask = data.substr(*at, length);
			*at += length;
		} else if (!((marker == '~' && read_number(data, at, &line->wordSize))
				|| (marker == '+' && read_number(data, at, &line->range)))) {
			return false;
		}
	}
	// A range of 0 is refused because offset + range - 1 is computed later and would wrap at
	// offset 0.
	return line->range > 0 && line->value != "__NOMAGIC__";
}

// Goes past the end of the current line.
static void skip_line(std::string_view data, size_t* at)
{
	size_t end = data.find('\n', *at);
	*at = end == std::string_view::npos ? data.size() : end + 1;
}

// `earlierSections` counts the sections of the directories read before this one. Only those block
// a type, so one file may still give a type several sections of different priorities.
void FreedesktopMagic::_ReadMagic(const std::string& path, size_t earlierSections)
{
	// The length is given because the literal holds a NUL, at which a plain conversion would stop
	// after 10 characters.
	static constexpr std::string_view kHeader("MIME-Magic\0\n", 12);
	// Stored before any check, so that the views taken below point into the member and outlive
	// this call.
	fFiles.push_back(read_whole(path));
	std::string_view data(fFiles.back());
	if (data.substr(0, kHeader.size()) != kHeader)
		return;
	bool taken = true;  // lines before the first section belong to none
	size_t at = kHeader.size();
	while (at < data.size()) {
		if (data[at] == '[') {
			// A section head is "[priority:type]" and a newline: "[50:text/x-demo]" gives priority
			// 50 and type "text/x-demo".
			size_t end = data.find("]\n", at);
			size_t colon = data.find(':', at);
			if (end == std::string_view::npos || colon == std::string_view::npos || colon > end)
				return;
			std::string_view type = data.substr(colon + 1, end - colon - 1);
			size_t priority = 0;
			size_t digits = at + 1;
			read_number(data, &digits, &priority);
			at = end + 2;
			// A type an earlier directory has rules for takes none from here.
			taken = std::any_of(fSections.begin(), fSections.begin() + earlierSections,
				[&](const Section& known) { return known.type == type; });
			// The section's lines are appended from this index on, without a gap, until the next
			// head; its count grows with each line kept.
			if (!taken)
				fSections.push_back({static_cast<int>(priority), type, fLines.size(), 0});
			continue;
		}
		Matchlet line;
		bool known = parse_matchlet(data, &at, &line);
		skip_line(data, &at);
		// Lines of a taken type must go too: it pushed no section, so back() would be some other
		// type's, or there would be none.
		if (!known || taken)
			continue;
		fLines.push_back(line);
		fSections.back().count++;
		// The last byte this line can test: offset 4, range 3 and a 5-byte value start at 6 at the
		// latest and end at 11.
		fExtent = std::max(fExtent, line.offset + line.range - 1 + line.value.size());
	}
}

void FreedesktopMagic::_ReadNamespaces(const std::string& path)
{
	// As with sections, only roots of earlier directories block a type; one file may list several
	// roots for the same type.
	const size_t earlier = fRoots.size();
	std::string file = read_whole(path);
	std::string_view data(file);
	while (!data.empty()) {
		size_t end = data.find('\n');
		std::string_view line = data.substr(0, end);
		data.remove_prefix(end == std::string_view::npos ? data.size() : end + 1);
		size_t first = line.find(' ');
		// A line is namespace, local name and type, parted by spaces. One that starts with a space
		// has an empty namespace, which is what an element without a namespace is compared with.
		size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
		if (second == std::string_view::npos)
			continue;
		// Copies, not views: the file's text is local and gone when this returns.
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
	// The order of the directories matters, since the first one to define a type wins.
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
	:
	fExtent(0)
{
	// The lines point into the files: none may move once read.
	fFiles.reserve(directories.size());
	// Only saves regrowth: sections refer to lines by index, so this table may move while it
	// fills.
	fLines.reserve(4096);
	for (const std::string& directory : directories) {
		_ReadMagic(directory + "/magic", fSections.size());
		_ReadNamespaces(directory + "/XMLnamespaces");
	}
	// The window shows no more than this. A line that lies beyond it is refused by matches_line,
	// as its value does not fit in the content.
	fExtent = std::min(fExtent, ContentWindow::kLimit);
	// Each file lists its sections by priority; several directories are
	// merged the same way.
	if (directories.size() > 1)
		std::stable_sort(fSections.begin(), fSections.end(),
		[](const Section& a, const Section& b) { return a.priority > b.priority; });
}

FreedesktopMagic::~FreedesktopMagic() = default;

// Byte `i` of a value in host order: values are big-endian, and "host"
// words are swapped on little-endian machines, as the format says.
static unsigned char host_byte(std::string_view bytes, size_t i, size_t wordSize)
{
	// With word size 2, bytes 0 and 1 change places; with 4, byte 5 is read from 4 + (3 - 1) = 6.
	// A value that is no whole number of words is compared as stored.
	if constexpr (std::endian::native == std::endian::little) {
		if (wordSize > 1 && bytes.size() % wordSize == 0)
			i = i - i % wordSize + (wordSize - 1 - i % wordSize);
	}
	return static_cast<unsigned char>(bytes[i]);
}

// The caller must make sure that the whole value fits at `position`. The mask is applied to both
// sides, so value bits outside it have no effect.
static bool matches_at(std::string_view content, size_t position,
	const FreedesktopMagic::Matchlet& line)
{
	const size_t length = line.value.size();
	for (size_t i = 0; i < length; i++) {
		unsigned char mask = line.mask.empty() ? 0xFF : host_byte(line.mask, i, line.wordSize);
		unsigned char value = host_byte(line.value, i, line.wordSize);
		if ((static_cast<unsigned char>(content[position + i]) & mask) != (value & mask))
			return false;
	}
	return true;
}

static bool matches_line(std::string_view content, const FreedesktopMagic::Matchlet& line)
{
	// Also keeps the subtraction below from wrapping, and `last` from falling before the offset.
	if (line.value.empty() || line.offset + line.value.size() > content.size())
		return false;
	// The range is cut to what fits: in 10 bytes of content, offset 4, range 100 and a 4-byte
	// value give min(103, 6) = 6.
	size_t last = std::min(line.offset + line.range - 1, content.size() - line.value.size());
	// Without a mask or swapped words the test is a plain substring search, over a window that
	// ends where the last allowed start would end.
	if (line.mask.empty() && line.wordSize <= 1) {
		std::string_view window = content.substr(line.offset, last - line.offset + line.value.size());
		return window.find(line.value) != std::string_view::npos;
	}
	for (size_t position = line.offset; position <= last; position++)
		if (matches_at(content, position, line))
			return true;
	return false;
}

// The bytes tested along the longest path of matching lines from the line
// at `index` down (a line with lines indented under it matches with one of
// them), 0 when it does not match; `*next` becomes the index after its
// subtree.
static size_t matches_tree(std::string_view content, const FreedesktopMagic::Matchlet* lines,
	size_t count, size_t index, size_t* next)
{
	const int indent = lines[index].indent;
	const bool matched = matches_line(content, lines[index]);
	bool anyChild = false;
	size_t longestChild = 0;
	size_t child = index + 1;
	// Runs even when the line itself did not match, because the caller needs `*next`. Deeper lines
	// not reached by recursion are stepped over one at a time.
	while (child < count && lines[child].indent > indent) {
		size_t after = child + 1;
		if (lines[child].indent == indent + 1) {
			anyChild = true;
			if (matched)
				longestChild = std::max(longestChild,
					matches_tree(content, lines, count, child, &after));
		}
		child = std::max(after, child + 1);
	}
	*next = child;
	// A matching 4-byte line whose children match with 2 and 6 bytes gives 10; if it has children
	// and none matches, 0. Zero can't mean a match, as empty values match nothing.
	if (!matched || (anyChild && longestChild == 0))
		return 0;
	return lines[index].value.size() + longestChild;
}

static bool is_lower_case_word(std::string_view value)
{
	return std::all_of(value.begin(), value.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

FreedesktopMagic::Match FreedesktopMagic::_Match(const Section& section,
	std::string_view content) const
{
	Match best{"", 0, -1, 0, false, false};
	const Matchlet* lines = fLines.data() + section.first;
	for (size_t index = 0; index < section.count;) {
		// Subtrees are passed over whole through `next`, so this meets indented lines that have no
		// top line before them in the section.
		if (lines[index].indent != 0) {
			index++;
			continue;
		}
		size_t next;
		size_t tested = matches_tree(content, lines, section.count, index, &next);
		if (tested > best.tested) {
			const Matchlet& top = lines[index];
			best.tested = tested;
			best.opening = top.offset == 0 && top.range == 1;
			// Equal sizes mean that no child added to the match, so the word alone was tested.
			best.word = best.opening && tested == top.value.size() && is_lower_case_word(top.value);
		}
		index = next;
	}
	return best;
}

std::vector<FreedesktopMagic::Match> FreedesktopMagic::Identify(ContentWindow* content) const
{
	std::vector<Match> matches;
	std::string root = RootType(content);
	if (!root.empty())
		matches.push_back({root, kRootPriority, -1, root.size(), false, false});
	std::string_view bytes = content->Head(fExtent);
	for (size_t i = 0; i < fSections.size(); i++) {
		const Section& section = fSections[i];
		// One entry per type: the root element's if there is one, otherwise that of the first
		// matching section, which has the highest priority as sections are sorted. A section that
		// fails does not keep a later one of its type from being tried.
		bool known = std::any_of(matches.begin(), matches.end(),
			[&](const Match& match) { return match.type == section.type; });
		if (known)
			continue;
		Match match = _Match(section, bytes);
		if (match.tested == 0)
			continue;
		match.type = section.type;
		match.priority = section.priority;
		match.section = static_cast<int>(i);
		matches.push_back(std::move(match));
	}
	// Needed although sections are in order: the root match was put in front whatever its rank,
	// and equal priorities still have to be ordered by bytes tested.
	std::stable_sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
		return a.priority != b.priority ? a.priority > b.priority : a.tested > b.tested;
	});
	return matches;
}

// The indent is left out, so the same test counts as known at whatever depth the other type has
// it.
static bool same_test(const FreedesktopMagic::Matchlet& a, const FreedesktopMagic::Matchlet& b)
{
	return a.offset == b.offset && a.range == b.range && a.value == b.value && a.mask == b.mask
		&& a.wordSize == b.wordSize;
}

bool FreedesktopMagic::SaysMoreThan(const Match& match, const std::string& type) const
{
	// A root element has no section to compare; -1 must not reach the index below.
	if (match.section < 0)
		return true;
	const Section& matched = fSections[match.section];
	for (size_t i = matched.first; i < matched.first + matched.count; i++) {
		bool tested = std::any_of(fSections.begin(), fSections.end(), [&](const Section& other) {
			return other.type == type && std::any_of(fLines.begin() + other.first,
				fLines.begin() + other.first + other.count,
				[&](const Matchlet& known) { return same_test(fLines[i], known); });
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
	ContentWindow* content, int minimumPriority, int* priority) const
{
	// Decides between the two failing verdicts. A root rule counts whatever `minimumPriority` is;
	// a magic section counts only from that priority on and with at least one line kept. A type
	// whose sole section has priority 30 thus gives kNoRules for a minimum of 40.
	bool hasRules = _HasRootRule(type);
	if (hasRules && RootType(content) == type) {
		if (priority != nullptr)
			*priority = kRootPriority;
		return Verdict::kMatches;
	}
	std::string_view bytes;
	// Sections come by priority, the highest first.
	for (const Section& section : fSections) {
		if (section.type != type || section.count == 0 || section.priority < minimumPriority)
			continue;
		hasRules = true;
		if (bytes.empty())
			bytes = content->Head(fExtent);
		if (_Match(section, bytes).tested > 0) {
			if (priority != nullptr)
				*priority = section.priority;
			return Verdict::kMatches;
		}
	}
	return hasRules ? Verdict::kContradicts : Verdict::kNoRules;
}

// Shared by RootType and its expat callback; holds the parser so that the callback can stop it.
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
	// The parser is created with a space as separator, so a name arrives as namespace, space,
	// local name, or as the local name alone when it has no namespace.
	size_t separator = qualified.find(' ');
	if (separator == std::string_view::npos) {
		parse->localName = qualified;
	} else {
		parse->namespaceURI = qualified.substr(0, separator);
		parse->localName = qualified.substr(separator + 1);
	}
	parse->found = true;
	// Ends the parse for good at the first element, so nested ones can't overwrite the root.
	XML_StopParser(parse->parser, XML_FALSE);
}

std::string FreedesktopMagic::RootType(ContentWindow* content) const
{
	if (fRoots.empty())
		return "";
	std::string_view bytes = content->Head(kRootExtent);
	// Markup starts with "<", perhaps after a byte-order mark or blanks.
	size_t start = bytes.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
	// The search above skips a set of bytes, not a sequence. A UTF-16 mark is not in it, so such
	// content gives "".
	if (start == std::string_view::npos || bytes[start] != '<')
		return "";
	RootParse parse;
	parse.parser = XML_ParserCreateNS(nullptr, ' ');
	if (parse.parser == nullptr)
		return "";
	XML_SetUserData(parse.parser, &parse);
	XML_SetStartElementHandler(parse.parser, root_start);
	// Not marked as final, since the bytes may be just the start of the document. The result is
	// ignored because stopping in the callback makes it an error; `found` tells instead.
	XML_Parse(parse.parser, bytes.data(), static_cast<int>(bytes.size()), XML_FALSE);
	XML_ParserFree(parse.parser);
	if (!parse.found)
		return "";
	// Roots stand in directory order, so the earliest directory wins when two types claim the same
	// element.
	for (const Root& root : fRoots)
		if (root.namespaceURI == parse.namespaceURI && root.localName == parse.localName)
			return root.type;
	return "";
}
