// What the name a file already bears is worth, once its content has been
// typed afresh: rules 1 to 3 of the detection policy, as the engine applies
// them before it renames.
//
// Any thread may call these; each call reads the file's content at most
// once, through the window given.
#pragma once

#include <string>

class ContentWindow;

namespace detection {

// Whether the present leaf name `name` stays as it is although the content
// was typed `detected` (canonical), whose extension would be `preferred`.
// `extension` is the name's extension by the extension rule, with its dot,
// or "" when it has none. The name stays when:
// - it ends in the preferred extension already, or a glob of the detected
//   type or of a type under it matches the whole name, unless that glob is
//   a binary type's own plain extension and not the preferred one, which
//   is normalised (photo.jpeg becomes photo.jpg; db.sqlite3, libz.so.1,
//   notes.tar.gz, a .docx of ZIP content and schema.xsd stay);
// - it names a type the detected one lies under (a .zip holding a .docx,
//   a .gz holding a tarball): the content confirms it, and saying more
//   would call a right name wrong;
// - its extension is one the database knows no type by (places.db): a
//   program's or the user's own name, not a claim about the format;
// - the database's own content rules for a type the name says (or, where
//   that type has none, for the nearest types above it) match the content:
//   it does not contradict the name (a .kwd libmagic calls gzip, a .wpl it
//   calls HTML); so does a name of a picture, sound, film or font format
//   the database has no rules for, on content of the same media (.ras);
// - the detected type is text guessed from its words, not told by a
//   signature the database's own rules also see, and the name's extension
//   is one of a textual type or of none at all: text never overrules text
//   (.conf holding XML, .ts holding TypeScript, .md holding code).
bool KeepsName(const std::string& name, const std::string& extension,
	const std::string& detected, const std::string& preferred, ContentWindow* content);

// Whether content that detection found no format in, and that is text,
// rightly bears the name `name` (rule 1: plain text keeps its name): one
// without an extension (README, Makefile), or with that of a textual type,
// or of no type at all (notes.txt, notes.conf, notes.mine); not with another
// format's (notes.png). `extension` is as KeepsName takes it.
bool PlainTextKeepsName(const std::string& name, const std::string& extension,
	ContentWindow* content);

// Whether a type the file bore before is contradicted by its content, which
// detection found no format in: text content (no NUL byte in its first
// bytes) under a binary format's type whose database rules do not match it
// (a text file whose inode once held a PNG). Text types, types without
// rules and content that may be binary keep their type.
bool IsStaleType(const std::string& oldType, ContentWindow* content);

}  // namespace detection
