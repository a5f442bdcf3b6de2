// Question: what the detection policy's rules know of one file, gathered as
// far as a stage of them needs (PolicyRules.h). Types are the database's
// canonical names. Used by one thread, for one file.
#pragma once

#include <string>
#include <vector>

class ArchiveReading;
class BMessage;
class ContentWindow;

struct Question {
	// A type whose glob matches the file's whole name, and that glob.
	struct NameMatch {
		std::string type;
		std::string pattern;
	};

	// The file's first bytes, read as the rules ask for them.
	ContentWindow* content = nullptr;

	// Typing (mimeset): the open file, its archive reader, and libmagic's
	// type as libmagic names it.
	int fd = -1;
	const ArchiveReading* archives = nullptr;
	std::string magicType;

	// The type so far: while typing, libmagic's as the database names it;
	// after, the detected type the extension and the name are found for.
	std::string type;

	// Reverting: the type the file bore before, where detection found none.
	std::string oldType;

	// The extension: the type's extensions, in the database's order.
	const BMessage* extensions = nullptr;

	// Naming: the present leaf name, its extension by the extension rule
	// (with its dot; "" when it has none), the types its globs give, as the
	// database orders them, and the extension the type asks for.
	std::string name;
	std::string extension;
	std::vector<NameMatch> nameTypes;
	std::string preferred;
};
