// MimeDatabase: the freedesktop shared-mime-info database, as BMimeType reads it.
//
// The mime directories are, in order, $XDG_DATA_HOME/mime (else
// ~/.local/share/mime) and each of $XDG_DATA_DIRS (else /usr/local/share and
// /usr/share) with /mime appended. Where they disagree the first directory that
// knows something wins, so a user's own directory overrides the system's.
//
// One instance per process. Each index file (aliases, subclasses, globs2) is
// read once, on first need, so a caller that only resolves aliases never reads
// the globs. A type's own file is read once and kept. Every member may be
// called from any thread.
#pragma once

#include <SupportDefs.h>

#include <mutex>
#include <string>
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

	MimeDatabase();

	TypeInfo _TypeInfo(const std::string& type);
	// Calls `consume` with each glob of globs2 whose type no earlier
	// directory lists.
	template<typename Consumer>
	void _ForEachGlob(Consumer consume);
	void _ReadIndex(const char* leaf, std::vector<std::string>* files);
	// The direct parents of `type`, or its direct children.
	std::vector<std::string> _Subclassing(const std::string& type, bool parents);

	std::vector<std::string> fDirectories;

	// Each index file as read, one per directory in order (empty where a
	// directory has none). A few hundred to a thousand short lines each:
	// reading one through is quicker than building a table of it, which a
	// process that asks once or twice (mimeset, a command line) would pay
	// for every time.
	std::once_flag fAliasesLoaded;
	std::vector<std::string> fAliases;
	std::once_flag fSubclassesLoaded;
	std::vector<std::string> fSubclasses;
	std::once_flag fGlobsLoaded;
	std::vector<std::string> fGlobs;

	// Only types that some directory has a file for are kept, so this stays
	// as small as the database.
	std::mutex fTypesLock;
	std::unordered_map<std::string, TypeInfo> fTypes;
};
