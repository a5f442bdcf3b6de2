// The detection policy's answers, each the answer of one stage of its rules
// (PolicyRules.h) to one file: what mimeset and the engine ask. Where
// `decidedBy` is given, it is set to the row that answered.
//
// Any thread may call these; each reads the file's content at most once,
// through the window given.
#pragma once

#include <string>

class ArchiveReading;
class BMessage;
class ContentWindow;
struct Rule;

namespace detection {

// The database's type for content that libmagic typed `magicType`, "" for
// content that names no format. `archives` reads inside ZIPs and compressed
// streams; without one, those rules are not asked.
std::string ContentType(const std::string& magicType, int fd, ContentWindow* content,
	const ArchiveReading* archives, const Rule** decidedBy = nullptr);

// Where detection found no type: the type the file's old one stands for,
// "" where the content contradicts it.
std::string RevertedType(const std::string& oldType, ContentWindow* content);

// Whether content that detection found no format in, and that is text,
// rightly bears the name `name` (rule 1: plain text keeps its name): one
// without an extension (README, Makefile), or with that of a textual type,
// or of no type at all (notes.txt, notes.conf, notes.mine); not with another
// format's (notes.png). `extension` is as NameFor takes it.
bool PlainTextKeepsName(const std::string& name, const std::string& extension,
	ContentWindow* content);

// The extension a file of `type` gets, of the "extensions" strings of
// `extensions` in the database's order; "" when there are none.
std::string PreferredExtensionOf(const std::string& type, const BMessage& extensions,
	const Rule** decidedBy = nullptr);

// The name a file that bears `name` gets once its content is typed
// `detected` (canonical), whose extension is `preferred`: `name` itself
// where it stays. `extension` is the name's extension by the extension
// rule, with its dot, or "" when it has none.
std::string NameFor(const std::string& name, const std::string& extension,
	const std::string& detected, const std::string& preferred, ContentWindow* content,
	const Rule** decidedBy = nullptr);

}  // namespace detection
