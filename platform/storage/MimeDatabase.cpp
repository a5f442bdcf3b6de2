#include <MimeDatabase.h>

#include <WholeFile.h>

#include <expat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fnmatch.h>
#include <string_view>
#include <unordered_set>

static constexpr std::string_view kPlainText = "text/plain";
static constexpr std::string_view kOctetStream = "application/octet-stream";

static std::vector<std::string> mime_directories()
{
	std::vector<std::string> directories;
	// The base directory rules ignore relative paths.
	const char* dataHome = getenv("XDG_DATA_HOME");
	const char* home = getenv("HOME");
	if (dataHome != nullptr && dataHome[0] == '/')
		directories.push_back(std::string(dataHome) + "/mime");
	else if (home != nullptr && home[0] == '/')
		directories.push_back(std::string(home) + "/.local/share/mime");

	const char* dataDirs = getenv("XDG_DATA_DIRS");
	std::string_view list = dataDirs != nullptr && dataDirs[0] != '\0'
		? dataDirs : "/usr/local/share:/usr/share";
	while (true) {
		size_t end = list.find(':');
		std::string_view directory = list.substr(0, end);
		if (!directory.empty() && directory[0] == '/')
			directories.push_back(std::string(directory) + "/mime");
		if (end == std::string_view::npos)
			break;
		list.remove_prefix(end + 1);
	}
	return directories;
}

// Calls `consume` with each line of an index but comments, without its
// newline, until it returns false.
template<typename Consumer>
static void for_each_line(std::string_view content, Consumer consume)
{
	while (!content.empty()) {
		size_t end = content.find('\n');
		std::string_view line = content.substr(0, end);
		content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
		if (!line.empty() && line[0] != '#' && !consume(line))
			return;
	}
}

// Splits "first<separator>rest"; false when there is no separator.
static bool split(std::string_view line, char separator, std::string_view* first,
	std::string_view* rest)
{
	size_t at = line.find(separator);
	if (at == std::string_view::npos)
		return false;
	*first = line.substr(0, at);
	*rest = line.substr(at + 1);
	return true;
}

// The extension of a glob "*.ext" whose ext holds no further wildcard.
static bool simple_extension(std::string_view pattern, std::string_view* extension)
{
	if (pattern.size() < 3 || pattern.substr(0, 2) != "*.")
		return false;
	*extension = pattern.substr(2);
	return extension->find_first_of("*?[]\\/") == std::string_view::npos;
}

static bool equals_ignoring_ascii_case(std::string_view a, std::string_view b)
{
	auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
	if (a.size() != b.size())
		return false;
	for (size_t i = 0; i < a.size(); i++)
		if (lower(a[i]) != lower(b[i]))
			return false;
	return true;
}

// globs2 lines are "weight:type:glob" with optional ":flags" after.
bool MimeDatabase::_SplitGlob(std::string_view line, Glob* glob)
{
	std::string_view weight, rest, flags;
	if (!split(line, ':', &weight, &rest) || !split(rest, ':', &glob->type, &glob->pattern))
		return false;
	split(glob->pattern, ':', &glob->pattern, &flags);
	glob->weight = atoi(std::string(weight).c_str());
	glob->caseSensitive = flags.find("cs") != std::string_view::npos;
	if (!simple_extension(glob->pattern, &glob->extension))
		glob->extension = {};
	return true;
}

static bool starts_with(const std::string& text, std::string_view prefix)
{
	return text.compare(0, prefix.size(), prefix) == 0;
}

template<typename Container, typename Value>
static void add_once(Container* container, const Value& value)
{
	for (const auto& present : *container)
		if (present == value)
			return;
	container->push_back(value);
}

// The freedesktop rules that need no index entry.
static bool implicitly_under(const std::string& type, const std::string& parent)
{
	if (parent == kPlainText)
		return starts_with(type, "text/");
	if (parent == kOctetStream)
		return !starts_with(type, "inode/");
	return false;
}

// A type names a file below a mime directory only as "media/subtype",
// neither half able to climb out of it.
static bool names_a_type_file(const std::string& type)
{
	size_t slash = type.find('/');
	return slash != std::string::npos && slash > 0 && type[0] != '.'
		&& slash + 1 < type.size() && type[slash + 1] != '.'
		&& type.find('/', slash + 1) == std::string::npos;
}

struct TypeFileParse {
	int depth = 0;
	bool isTypeFile = false;
	std::vector<std::string>* extensions;
};

// The parser gives names as "namespace local"; only the local part counts,
// so that a file written with a prefix reads the same.
static std::string_view local_name(const XML_Char* name)
{
	std::string_view qualified(name);
	size_t separator = qualified.rfind(' ');
	return separator == std::string_view::npos ? qualified : qualified.substr(separator + 1);
}

static void XMLCALL type_file_start(void* data, const XML_Char* name, const XML_Char** attributes)
{
	auto* parse = static_cast<TypeFileParse*>(data);
	std::string_view element = local_name(name);
	if (parse->depth == 0)
		parse->isTypeFile = element == "mime-type";
	else if (parse->depth == 1 && parse->isTypeFile && element == "glob") {
		for (int i = 0; attributes[i] != nullptr; i += 2) {
			std::string_view extension;
			if (local_name(attributes[i]) == "pattern"
				&& simple_extension(attributes[i + 1], &extension))
				add_once(parse->extensions, std::string(extension));
		}
	}
	parse->depth++;
}

static void XMLCALL type_file_end(void* data, const XML_Char*)
{
	static_cast<TypeFileParse*>(data)->depth--;
}

// Reads the globs of one type's file. B_ENTRY_NOT_FOUND when the file is
// missing, can't be reached (a home directory that isn't ours) or describes
// no single type, so the next directory is asked.
static status_t read_type_file(const std::string& path, std::vector<std::string>* extensions)
{
	std::string content;
	status_t status = read_whole_file(path, &content);
	if (status == B_NOT_A_DIRECTORY || status == B_IS_A_DIRECTORY
		|| status == B_PERMISSION_DENIED) {
		return B_ENTRY_NOT_FOUND;
	}
	if (status != B_OK)
		return status;
	XML_Parser parser = XML_ParserCreateNS(nullptr, ' ');
	if (parser == nullptr)
		return B_NO_MEMORY;
	TypeFileParse parse;
	parse.extensions = extensions;
	XML_SetUserData(parser, &parse);
	XML_SetElementHandler(parser, type_file_start, type_file_end);
	bool parsed = content.size() <= INT_MAX
		&& XML_Parse(parser, content.data(), static_cast<int>(content.size()), true)
			== XML_STATUS_OK;
	XML_ParserFree(parser);
	if (!parsed)
		return B_BAD_VALUE;
	return parse.isTypeFile ? B_OK : B_ENTRY_NOT_FOUND;
}

MimeDatabase& MimeDatabase::Default()
{
	// Never destroyed: threads may still ask while the process exits.
	static MimeDatabase* database = new MimeDatabase;
	return *database;
}

MimeDatabase::MimeDatabase()
	:
	fDirectories(mime_directories())
{
}

// What the first directory that knows a type says of it stands, in each
// index: the others' lines on it do not count.

// The pairs of `table` with `key`, in their order.
std::pair<MimeDatabase::PairTable::const_iterator, MimeDatabase::PairTable::const_iterator>
MimeDatabase::_PairsWith(const PairTable& table, std::string_view key)
{
	auto first = std::lower_bound(table.begin(), table.end(), key,
		[](const Pair& pair, std::string_view wanted) { return pair.key < wanted; });
	auto last = first;
	while (last != table.end() && last->key == key)
		++last;
	return {first, last};
}

MimeDatabase::PairTable MimeDatabase::_Pairs(const std::vector<std::string>& files,
	bool valueFirst)
{
	PairTable table;
	size_t lines = 0;
	for (const std::string& file : files)
		lines += std::count(file.begin(), file.end(), '\n') + 1;
	table.reserve(lines);
	for (size_t directory = 0; directory < files.size(); directory++) {
		for_each_line(files[directory], [&](std::string_view line) {
			std::string_view first, rest;
			if (split(line, ' ', &first, &rest))
				table.push_back(valueFirst ? Pair{rest, first, directory}
					: Pair{first, rest, directory});
			return true;
		});
	}
	std::stable_sort(table.begin(), table.end(),
		[](const Pair& a, const Pair& b) { return a.key < b.key; });
	return table;
}

std::string MimeDatabase::CanonicalType(const std::string& type)
{
	std::call_once(fAliasesLoaded, &MimeDatabase::_LoadAliases, this);
	auto [first, last] = _PairsWith(fCanonical, type);
	return first != last ? std::string(first->value) : type;
}

void MimeDatabase::_LoadAliases()
{
	_ReadIndex("aliases", &fAliases);
	fCanonical = _Pairs(fAliases, false);
}

status_t MimeDatabase::GetExtensions(const std::string& type,
	std::vector<std::string>* extensions)
{
	TypeInfo info = _TypeInfo(type);
	if (info.status == B_OK)
		*extensions = std::move(info.extensions);
	return info.status;
}

bool MimeDatabase::IsSubclassOf(const std::string& type, const std::string& parent)
{
	std::string start = CanonicalType(type);
	std::string target = CanonicalType(parent);
	if (start == target)
		return false;
	std::vector<std::string> pending{start};
	std::unordered_set<std::string> seen{start};
	while (!pending.empty()) {
		std::string current = std::move(pending.back());
		pending.pop_back();
		if (implicitly_under(current, target))
			return true;
		for (std::string& next : ParentsOf(current)) {
			if (next == target)
				return true;
			if (seen.insert(next).second)
				pending.push_back(std::move(next));
		}
	}
	return false;
}

// Whether a glob matches the whole leaf as fnmatch with FNM_PERIOD does;
// most are "*.ext", told by their ending without fnmatch (a name that
// begins with a dot matches no glob that begins with "*").
bool MimeDatabase::_Matches(const Glob& glob, const std::string& leaf)
{
	if (!glob.extension.empty()) {
		std::string_view name(leaf);
		std::string_view extension = glob.extension;
		if (name.empty() || name[0] == '.' || name.size() < extension.size() + 1)
			return false;
		std::string_view ending = name.substr(name.size() - extension.size() - 1);
		return ending[0] == '.' && (glob.caseSensitive ? ending.substr(1) == extension
			: equals_ignoring_ascii_case(ending.substr(1), extension));
	}
	std::string pattern(glob.pattern);
	int flags = glob.caseSensitive ? 0 : FNM_CASEFOLD;
	return fnmatch(pattern.c_str(), leaf.c_str(), flags | FNM_PERIOD) == 0;
}

void MimeDatabase::_LoadGlobs()
{
	_ReadIndex("globs2", &fGlobFiles);
	size_t lines = 0;
	size_t lastFile = 0;
	for (size_t file = 0; file < fGlobFiles.size(); file++) {
		lines += std::count(fGlobFiles[file].begin(), fGlobFiles[file].end(), '\n');
		if (!fGlobFiles[file].empty())
			lastFile = file;
	}
	fGlobs.reserve(lines);
	// The types each directory lists, for the directories after it; most
	// databases have one globs file, which needs none of this.
	std::unordered_set<std::string_view> listedEarlier;
	for (size_t file = 0; file < fGlobFiles.size(); file++) {
		std::vector<std::string_view> listedHere;
		for_each_line(fGlobFiles[file], [&](std::string_view line) {
			Glob glob;
			if (!_SplitGlob(line, &glob))
				return true;
			if (file < lastFile)
				listedHere.push_back(glob.type);
			if (listedEarlier.count(glob.type) == 0)
				fGlobs.push_back(glob);
			return true;
		});
		listedEarlier.insert(listedHere.begin(), listedHere.end());
	}
}

std::vector<std::string> MimeDatabase::TypesForExtension(const std::string& extension)
{
	std::call_once(fGlobsLoaded, &MimeDatabase::_LoadGlobs, this);
	std::vector<std::string> types;
	for (const Glob& glob : fGlobs) {
		if (!glob.extension.empty() && equals_ignoring_ascii_case(glob.extension, extension))
			add_once(&types, std::string(glob.type));
	}
	return types;
}

std::vector<MimeDatabase::NameMatch> MimeDatabase::TypesForName(const std::string& leaf)
{
	struct Weighed {
		int weight;
		NameMatch match;
	};
	std::call_once(fGlobsLoaded, &MimeDatabase::_LoadGlobs, this);
	std::vector<Weighed> found;
	for (const Glob& glob : fGlobs) {
		if (!_Matches(glob, leaf))
			continue;
		bool present = std::any_of(found.begin(), found.end(),
			[&](const Weighed& earlier) { return earlier.match.type == glob.type; });
		if (!present)
			found.push_back({glob.weight, {std::string(glob.type), std::string(glob.pattern)}});
	}
	std::stable_sort(found.begin(), found.end(), [](const Weighed& a, const Weighed& b) {
		if (a.weight != b.weight)
			return a.weight > b.weight;
		return a.match.pattern.size() > b.match.pattern.size();
	});
	std::vector<NameMatch> matches;
	for (Weighed& weighed : found)
		matches.push_back(std::move(weighed.match));
	return matches;
}

MimeDatabase::TypeInfo MimeDatabase::_TypeInfo(const std::string& type)
{
	if (!names_a_type_file(type))
		return TypeInfo{B_ENTRY_NOT_FOUND, {}};
	std::lock_guard<std::mutex> lock(fTypesLock);
	auto cached = fTypes.find(type);
	if (cached != fTypes.end())
		return cached->second;
	TypeInfo info{B_ENTRY_NOT_FOUND, {}};
	for (const std::string& directory : fDirectories) {
		info.extensions.clear();
		info.status = read_type_file(directory + "/" + type + ".xml", &info.extensions);
		if (info.status != B_ENTRY_NOT_FOUND)
			break;
	}
	// Unknown names are not kept: any string can be asked for.
	if (info.status != B_ENTRY_NOT_FOUND)
		fTypes.emplace(type, info);
	return info;
}

void MimeDatabase::_ReadIndex(const char* leaf, std::vector<std::string>* files)
{
	// An index that cannot be read adds nothing: the database is what can
	// be read of it.
	for (const std::string& directory : fDirectories) {
		std::string content;
		if (read_whole_file(directory + "/" + leaf, &content) != B_OK)
			content.clear();
		files->push_back(std::move(content));
	}
}

void MimeDatabase::_LoadSubclasses()
{
	_ReadIndex("subclasses", &fSubclasses);
	fParents = _Pairs(fSubclasses, false);
}

// A type's parents are those of the first directory that lists any.
std::vector<std::string> MimeDatabase::ParentsOf(const std::string& type)
{
	std::call_once(fSubclassesLoaded, &MimeDatabase::_LoadSubclasses, this);
	auto [first, last] = _PairsWith(fParents, CanonicalType(type));
	std::vector<std::string> parents;
	for (auto pair = first; pair != last && pair->directory == first->directory; ++pair)
		add_once(&parents, std::string(pair->value));
	return parents;
}

// A type's children come from every directory.
std::vector<std::string> MimeDatabase::ChildrenOf(const std::string& type)
{
	// Seldom asked for: made apart from the parents' table.
	std::call_once(fChildrenLoaded, [this] {
		std::call_once(fSubclassesLoaded, &MimeDatabase::_LoadSubclasses, this);
		fChildren = _Pairs(fSubclasses, true);
	});
	auto [first, last] = _PairsWith(fChildren, CanonicalType(type));
	std::vector<std::string> children;
	for (auto pair = first; pair != last; ++pair)
		add_once(&children, std::string(pair->value));
	return children;
}
