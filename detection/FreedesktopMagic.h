// FreedesktopMagic: the freedesktop database's own content rules, its
// `magic` files, and the root elements of `XMLnamespaces`.
//
// These are the rules by which the database itself tells a file's type
// from its content. They serve as a second opinion beside libmagic, and as
// the test of whether content contradicts the type a name says. The files
// of every mime directory are read once per process, on first use, the
// user's own first: a type one directory has rules for takes none from a
// later one. Immutable once loaded, so any thread may ask.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class ContentWindow;

class FreedesktopMagic {
public:
	struct Match {
		std::string type;
		int priority;
		int section;  // the rules that matched; -1 for a root element
		// The bytes the rules that matched test, along their longest path
		// (a root element counts its name's).
		size_t tested;
		// The match is one value at the file's very start, not within a range.
		bool opening;
		// ... and that value is one lower-case word ("class", "function"): a
		// keyword many languages begin with.
		bool word;
	};

	enum class Verdict {
		kNoRules,     // the database has no content rule for the type
		kMatches,     // one of its rules matches
		kContradicts  // it has rules and none matches
	};

	// The rules of the database's own directories, loaded on first use.
	static const FreedesktopMagic& Default();
	// The rules of the mime directories given, the first one's first.
	explicit FreedesktopMagic(const std::vector<std::string>& directories);
	~FreedesktopMagic();
	FreedesktopMagic(const FreedesktopMagic&) = delete;
	FreedesktopMagic& operator=(const FreedesktopMagic&) = delete;

	// Every type whose magic or root element matches, as the database's own
	// sniffing ranks them: highest priority first, then the longest match
	// (a root element counts as priority 80, above most magic).
	std::vector<Match> Identify(ContentWindow* content) const;

	// Rules below `minimumPriority` count as none. Where they match,
	// `priority` (if given) becomes the highest priority that does.
	Verdict Test(const std::string& type, ContentWindow* content, int minimumPriority = 0,
		int* priority = nullptr) const;

	// Whether the rules that matched test something that none of `type`'s
	// own rules tests: a subtype whose magic is its parent's alone (Ogg
	// audio and video alike are "OggS") says nothing more of the content.
	bool SaysMoreThan(const Match& match, const std::string& type) const;

	// The type the content's XML root element names, or "" when it is no
	// XML the database has a root for.
	std::string RootType(ContentWindow* content) const;

	// One line of a section, read in place from the file's bytes.
	struct Matchlet {
		int indent;
		size_t offset;
		size_t range;
		std::string_view value;
		std::string_view mask;  // empty: all bits
		size_t wordSize;
	};

	struct Section {
		int priority;
		std::string_view type;
		size_t first;  // its lines in fLines
		size_t count;
	};

private:
	void _ReadMagic(const std::string& path, size_t earlierSections);
	void _ReadNamespaces(const std::string& path);
	bool _HasRootRule(const std::string& type) const;
	// The match of a section's rules, with `type` and `priority` left to
	// the caller; tested is 0 when none matches.
	Match _Match(const Section& section, std::string_view content) const;

	// The files as read; sections and lines point into them.
	std::vector<std::string> fFiles;
	std::vector<Section> fSections;
	std::vector<Matchlet> fLines;
	// How far into a file the furthest rule looks.
	size_t fExtent;
	struct Root {
		std::string namespaceURI;
		std::string localName;
		std::string type;
	};
	std::vector<Root> fRoots;
};
