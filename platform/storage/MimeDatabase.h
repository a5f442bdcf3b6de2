// MimeDatabase: the freedesktop shared-mime-info database, as BMimeType reads it.
//
// The mime directories are, in order, $XDG_DATA_HOME/mime (else
// ~/.local/share/mime) and each of $XDG_DATA_DIRS (else /usr/local/share and
// /usr/share) with /mime appended. Where they disagree the first directory that
// knows something wins, so a user's own directory overrides the system's.
//
// One instance per process. Each index file (aliases, subclasses, globs2) is
// read once, on first need, and made into the table its lookups use, so a
// caller that only resolves aliases never reads the globs. A type's own file
// is read once and kept. Every member may be called from any thread.
#pragma once

#include <SupportDefs.h>

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class MimeDatabase {
public:
	static MimeDatabase& Default();

	MimeDatabase(const MimeDatabase&) = delete;
	MimeDatabase& operator=(const MimeDatabase&) = delete;

	// The canonical name of an alias; any other type is its own name.
	std::string CanonicalType(const std::string& type);

	// The simple "*.ext" globs of a canonical type's own file, without "*.",
	// in the file's order. B_ENTRY_NOT_FOUND when no mime directory has it.
	status_t GetExtensions(const std::string& type, std::vector<std::string>* extensions);

	// Strict and transitive: a type is no subclass of itself. Besides the
	// subclasses index, every text/* type is one of text/plain and every type
	// but inode/* is one of application/octet-stream. Aliases are resolved.
	bool IsSubclassOf(const std::string& type, const std::string& parent);

	// The types the subclasses index names `type`'s direct parent of, and
	// those it names its direct parents.
	std::vector<std::string> ChildrenOf(const std::string& type);
	std::vector<std::string> ParentsOf(const std::string& type);

	// The canonical types whose simple globs in globs2 end in ".extension",
	// compared without regard to ASCII case.
	std::vector<std::string> TypesForExtension(const std::string& extension);

	struct NameMatch {
		std::string type;
		std::string pattern;
	};
	// The canonical types with a glob in globs2 that matches the whole leaf
	// name, heaviest glob first and, among equal weights, longest first (the
	// order in which the globs decide). Globs match regardless of case
	// unless flagged "cs".
	std::vector<NameMatch> TypesForName(const std::string& leaf);

	// The mime directories, the user's first.
	const std::vector<std::string>& Directories() const { return fDirectories; }

private:
	struct TypeInfo {
		status_t status;
		std::vector<std::string> extensions;
	};
	// A glob of globs2, as the file says it.
	struct Glob {
		int weight = 0;
		std::string_view type;
		std::string_view pattern;
		std::string_view extension;  // of a "*.ext" glob without wildcards, else empty
		bool caseSensitive = false;
	};
	// A line "key value" of aliases or subclasses, and the directory whose
	// file has it.
	struct Pair {
		std::string_view key;
		std::string_view value;
		size_t directory;
	};
	// Equal keys keep the order of the directories and of their lines.
	typedef std::vector<Pair> PairTable;

	MimeDatabase();

	TypeInfo _TypeInfo(const std::string& type);
	void _ReadIndex(const char* leaf, std::vector<std::string>* files);
	void _LoadAliases();
	void _LoadSubclasses();
	void _LoadGlobs();
	static PairTable _Pairs(const std::vector<std::string>& files, bool valueFirst);
	static std::pair<PairTable::const_iterator, PairTable::const_iterator> _PairsWith(
		const PairTable& table, std::string_view key);
	static bool _SplitGlob(std::string_view line, Glob* glob);
	static bool _Matches(const Glob& glob, const std::string& leaf);

	std::vector<std::string> fDirectories;

	// Each index file as read, one per directory in order (empty where a
	// directory has none), and its table, which points into that text: a job
	// asks the indexes for every file it corrects. The tables are sorted
	// arrays, made without an allocation a line, so that a process that asks
	// once or twice (mimeset, a command line) pays little more than one
	// reading through.
	std::once_flag fAliasesLoaded;
	std::vector<std::string> fAliases;
	PairTable fCanonical;  // by alias
	std::once_flag fSubclassesLoaded;
	std::vector<std::string> fSubclasses;
	PairTable fParents;  // by child
	std::once_flag fChildrenLoaded;
	PairTable fChildren;  // by parent
	std::once_flag fGlobsLoaded;
	std::vector<std::string> fGlobFiles;
	// In file order; only those whose type no earlier directory lists.
	std::vector<Glob> fGlobs;

	// Only types that some directory has a file for are kept, so this stays
	// as small as the database.
	std::mutex fTypesLock;
	std::unordered_map<std::string, TypeInfo> fTypes;
};
