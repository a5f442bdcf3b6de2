// The type mimeset writes, from libmagic's answer: rules 1, 4 and 5 of the
// detection policy.
#pragma once

#include <string>

class ContentWindow;

namespace detection {

// The database's type for content that libmagic typed `magicType`: its
// name mapped to the database's (rule 5), then, where libmagic named only a
// generic or container type, a more specific one that a second opinion
// finds (rule 4): the ZIP's own declaration, the tar inside a compressed
// stream, the stream kinds of a media container, or the database's own
// magic and root elements where they name a subtype and test more than the
// generic type's rules do. "" for content that names no format (rule 1):
// plain text, unknown binary data, empty files, unless a second opinion
// finds a format in them.
std::string ContentType(const std::string& magicType, int fd, ContentWindow* content);

}  // namespace detection
