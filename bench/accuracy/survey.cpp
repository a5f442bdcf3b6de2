// survey: the types libmagic names on a set of files, and what the
// freedesktop database makes of each name as mimeset resolves it.
//
//   find /usr -type f -print0 | survey [THREADS] > types.tsv
//
// It reads NUL-separated paths on standard input, has libmagic type each file
// (as mimeset does: MAGIC_MIME_TYPE, the system's magic database) and prints
// one line per type libmagic named, most frequent first, tab-separated:
//
//   count  libmagic's name  route  database type  extensions  names seen  example
//
// route says how mimeset reaches the database's type: "same" (the database
// knows the name itself), "alias" (its aliases file), "table" (the table of
// libmagic-only names), "unknown" (nothing fits: the engine then keeps the
// old name), "no-type" (content mimeset gives no type). "names seen" are the
// most common extensions of the files so typed, which tell a missing row.

#include "MagicTypeNames.h"

#include <Message.h>
#include <MimeType.h>

#include <magic.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct TypeTally {
	long count = 0;
	std::string example;
	std::map<std::string, long> extensions;
};

// The extension of a path's leaf, lower case; "-" when it has none.
static std::string leaf_extension(const std::string& path)
{
	size_t slash = path.rfind('/');
	size_t dot = path.rfind('.');
	if (dot == std::string::npos || (slash != std::string::npos && dot < slash)
		|| dot + 1 == path.size() || path.size() - dot > 8) {
		return "-";
	}
	std::string extension = path.substr(dot + 1);
	for (char& c : extension)
		c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
	return extension;
}

static void type_files(const std::vector<std::string>& paths, size_t first, size_t step,
	std::map<std::string, TypeTally>* tallies, std::mutex* lock)
{
	magic_t cookie = magic_open(MAGIC_MIME_TYPE);
	if (cookie == nullptr || magic_load(cookie, nullptr) != 0) {
		fprintf(stderr, "survey: cannot load the magic database\n");
		exit(1);
	}
	for (size_t i = first; i < paths.size(); i += step) {
		const char* detected = magic_file(cookie, paths[i].c_str());
		std::string type = detected != nullptr ? detected : "(error)";
		std::lock_guard<std::mutex> guard(*lock);
		TypeTally& tally = (*tallies)[type];
		if (tally.count++ == 0)
			tally.example = paths[i];
		tally.extensions[leaf_extension(paths[i])]++;
	}
	magic_close(cookie);
}

// How mimeset reaches the database from libmagic's name, and the type it ends at.
static const char* route(const std::string& magicType, BString* databaseType)
{
	const char* named = database_name_for_magic_type(magicType.c_str());
	BMimeType mime(named);
	if (mime.GetCanonicalType(databaseType) != B_OK) {
		databaseType->SetTo("-");
		return "unknown";
	}
	BMimeType canonical(databaseType->String());
	if (*databaseType == "text/plain" || *databaseType == "application/octet-stream"
		|| *databaseType == "inode/x-empty" || *databaseType == "application/x-empty") {
		return "no-type";
	}
	if (!canonical.IsInstalled())
		return "unknown";
	if (magicType != named)
		return "table";
	return *databaseType != named ? "alias" : "same";
}

static std::string extensions_of(const char* type)
{
	BMessage message;
	std::string list;
	const char* extension;
	if (BMimeType(type).GetFileExtensions(&message) != B_OK)
		return "-";
	for (int32 i = 0; i < 6 && message.FindString("extensions", i, &extension) == B_OK; i++)
		list += (i > 0 ? "," : "") + std::string(extension);
	return list.empty() ? "(none)" : list;
}

static std::string most_seen(const std::map<std::string, long>& extensions)
{
	std::vector<std::pair<long, std::string>> order;
	for (const auto& [extension, count] : extensions)
		order.emplace_back(count, extension);
	std::sort(order.rbegin(), order.rend());
	std::string seen;
	for (size_t i = 0; i < order.size() && i < 4; i++)
		seen += (i > 0 ? " " : "") + order[i].second + ":" + std::to_string(order[i].first);
	return seen;
}

int main(int argc, char** argv)
{
	unsigned threads = argc > 1 ? static_cast<unsigned>(atoi(argv[1]))
		: std::max(1u, std::thread::hardware_concurrency());
	std::vector<std::string> paths;
	std::string path;
	while (std::getline(std::cin, path, '\0'))
		paths.push_back(path);

	std::map<std::string, TypeTally> tallies;
	std::mutex lock;
	std::vector<std::thread> workers;
	for (unsigned i = 0; i < std::max(1u, threads); i++)
		workers.emplace_back(type_files, std::cref(paths), i, std::max(1u, threads), &tallies, &lock);
	for (std::thread& worker : workers)
		worker.join();

	std::vector<std::pair<long, std::string>> order;
	for (const auto& [type, tally] : tallies)
		order.emplace_back(tally.count, type);
	std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
		return a.first != b.first ? a.first > b.first : a.second < b.second;
	});
	printf("count\tlibmagic\troute\tdatabase\textensions\tnames seen\texample\n");
	for (const auto& [count, type] : order) {
		BString databaseType;
		const char* how = route(type, &databaseType);
		printf("%ld\t%s\t%s\t%s\t%s\t%s\t%s\n", count, type.c_str(), how, databaseType.String(),
			strcmp(how, "unknown") == 0 ? "-" : extensions_of(databaseType.String()).c_str(),
			most_seen(tallies[type].extensions).c_str(), tallies[type].example.c_str());
	}
	return 0;
}
