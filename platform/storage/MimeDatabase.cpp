#include <MimeDatabase.h>

#include <SystemCalls.h>

#include <expat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <unordered_set>

static constexpr std::string_view kPlainText = "text/plain";
static constexpr std::string_view kOctetStream = "application/octet-stream";
static constexpr std::string_view kCSource = "text/x-csrc";
static constexpr std::string_view kCppSource = "text/x-c++src";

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

// The whole content of a small file of the database.
static status_t read_file(const std::string& path, std::string* content)
{
	int fd = sys::open(path.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return status_from_errno(errno);
	status_t status = B_OK;
	char buffer[16384];
	while (true) {
		ssize_t length = sys::read(fd, buffer, sizeof(buffer));
		if (length < 0 && errno == EINTR)
			continue;
		if (length <= 0) {
			status = length < 0 ? status_from_errno(errno) : B_OK;
			break;
		}
		content->append(buffer, length);
	}
	sys::close(fd);
	return status;
}

// Calls `consume` with each line but comments of each directory's index
// `leaf`, without its newline, and the directory's position in the list.
// The lines are views into `files`, which keeps what was read. An index that
// cannot be read adds nothing: the database is what can be read of it.
template<typename Consumer>
static void for_each_line(const std::vector<std::string>& directories, const char* leaf,
	std::deque<std::string>* files, Consumer consume)
{
	for (size_t directory = 0; directory < directories.size(); directory++) {
		std::string content;
		if (read_file(directories[directory] + "/" + leaf, &content) != B_OK)
			continue;
		std::string_view rest(files->emplace_back(std::move(content)));
		while (!rest.empty()) {
			size_t end = rest.find('\n');
			std::string_view line = rest.substr(0, end);
			rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
			if (!line.empty() && line[0] != '#')
				consume(line, directory);
		}
	}
}

// Notes which directory first spoke of each key: what that directory says of
// it stands, the others' lines on it are skipped.
class FirstSaid {
public:
	bool Stands(std::string_view key, size_t directory)
	{
		return fFirst.emplace(key, directory).first->second == directory;
	}

private:
	std::unordered_map<std::string_view, size_t> fFirst;
};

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

static void make_ascii_lower(char* text, size_t size)
{
	for (size_t i = 0; i < size; i++)
		if (text[i] >= 'A' && text[i] <= 'Z')
			text[i] = text[i] - 'A' + 'a';
}

static std::string ascii_lower(std::string_view text)
{
	std::string lower(text);
	make_ascii_lower(lower.data(), lower.size());
	return lower;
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
	status_t status = read_file(path, &content);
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

std::string MimeDatabase::CanonicalType(const std::string& type)
{
	std::call_once(fAliasesLoaded, &MimeDatabase::_LoadAliases, this);
	auto found = fAliases.find(type);
	return found != fAliases.end() ? std::string(found->second) : type;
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
	std::call_once(fSubclassesLoaded, &MimeDatabase::_LoadSubclasses, this);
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
		auto parents = fParents.find(current);
		if (parents == fParents.end())
			continue;
		for (std::string_view parent : parents->second) {
			std::string next(parent);
			if (next == target)
				return true;
			if (seen.insert(next).second)
				pending.push_back(std::move(next));
		}
	}
	return false;
}

std::vector<std::string> MimeDatabase::TypesForExtension(const std::string& extension)
{
	std::call_once(fGlobsLoaded, &MimeDatabase::_LoadGlobs, this);
	auto found = fTypesByExtension.find(ascii_lower(extension));
	if (found == fTypesByExtension.end())
		return {};
	return std::vector<std::string>(found->second.begin(), found->second.end());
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

void MimeDatabase::_LoadAliases()
{
	FirstSaid firstSaid;
	for_each_line(fDirectories, "aliases", &fAliasFiles,
		[&](std::string_view line, size_t directory) {
			std::string_view alias, canonical;
			if (split(line, ' ', &alias, &canonical) && firstSaid.Stands(alias, directory))
				fAliases.emplace(alias, canonical);
		});
}

void MimeDatabase::_LoadSubclasses()
{
	FirstSaid firstSaid;
	for_each_line(fDirectories, "subclasses", &fSubclassFiles,
		[&](std::string_view line, size_t directory) {
			std::string_view child, parent;
			if (split(line, ' ', &child, &parent) && firstSaid.Stands(child, directory))
				add_once(&fParents[child], parent);
		});
	// The database files C++ under C, but libmagic tells the two apart by a
	// few keywords that C headers carry too: C counts as C++ as well, so
	// that neither name is taken for the other.
	add_once(&fParents[kCSource], kCppSource);
}

void MimeDatabase::_LoadGlobs()
{
	// globs2 lines are "weight:type:glob" with optional ":flags" after. A
	// type listed with no simple glob is still known there, so that another
	// directory's globs for it do not count.
	FirstSaid firstSaid;
	for_each_line(fDirectories, "globs2", &fGlobFiles,
		[&](std::string_view line, size_t directory) {
			std::string_view weight, rest, type, glob, flags, extension;
			if (!split(line, ':', &weight, &rest) || !split(rest, ':', &type, &glob))
				return;
			split(glob, ':', &glob, &flags);
			if (!firstSaid.Stands(type, directory) || !simple_extension(glob, &extension))
				return;
			// The lines are our own copy.
			make_ascii_lower(const_cast<char*>(extension.data()), extension.size());
			add_once(&fTypesByExtension[extension], type);
		});
}
