// The local files a text/uri-list names, as a drop delivers it. Pure, so
// that it can be fed any bytes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// One URI a line, lines ending in CRLF (a bare LF is taken too), lines
// starting with '#' are comments. A line counts when it is a file URI
// ("file:" in any case) whose host is empty, "localhost" or `hostName`
// (compared without case; null for none), written "file://HOST/path",
// "file:///path" or "file:/path". The path is percent-decoded; a line with a
// broken escape, an encoded NUL or a raw control character is malformed.
// Other schemes, other hosts and malformed lines give nothing.
std::vector<std::string> parse_uri_list(const char* bytes, size_t size, const char* hostName);
