/*
 * Turns the bytes of a uri-list into decoded local paths in one pass: each line is trimmed,
 * checked for scheme and host, and its path percent-decoded. A line that fails a step is skipped
 * without ending the parse, so the result keeps the order of the good lines, duplicates included.
 * Until the decoding, the steps pass views into the caller's buffer, which must stay unchanged
 * during the call.
 */
#include "UriList.h"

#include <strings.h>

#include <string_view>

namespace {

constexpr std::string_view kScheme = "file:";
constexpr std::string_view kLocalHost = "localhost";
constexpr std::string_view kBlanks = " \t";

bool equal_ignoring_case(std::string_view a, std::string_view b)
{
	return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

int hex_value(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	return -1;
}

bool percent_decode(std::string_view text, std::string* decoded)
{
	decoded->clear();
	for (size_t i = 0; i < text.size(); i++) {
		// Unsigned, so that UTF-8 bytes from 0x80 up are not negative and taken for control
		// characters below.
		const unsigned char c = static_cast<unsigned char>(text[i]);
		if (c < 0x20 || c == 0x7f)
			return false;
		if (c != '%') {
			decoded->push_back(text[i]);
			continue;
		}
		// Both digits must be there: for a "%4" that ends the text, i + 2 equals the size.
		if (i + 2 >= text.size())
			return false;
		int high = hex_value(text[i + 1]);
		int low = hex_value(text[i + 2]);
		if (high < 0 || low < 0 || (high == 0 && low == 0))
			return false;
		decoded->push_back(static_cast<char>(high * 16 + low));
		i += 2;
	}
	return true;
}

bool is_local_host(std::string_view host, const char* hostName)
{
	return host.empty() || equal_ignoring_case(host, kLocalHost)
		|| (hostName != nullptr && equal_ignoring_case(host, hostName));
}

// The encoded path of a local file URI, or false.
bool local_path(std::string_view uri, const char* hostName, std::string_view* path)
{
	// A bare "file:" is refused here, so the rest has at least one character and rest[0] can be
	// read.
	if (uri.size() <= kScheme.size() || !equal_ignoring_case(uri.substr(0, kScheme.size()), kScheme))
		return false;
	std::string_view rest = uri.substr(kScheme.size());
	if (rest.substr(0, 2) != "//") {
		*path = rest;
		return rest[0] == '/';
	}
	rest.remove_prefix(2);
	size_t slash = rest.find('/');
	if (slash == std::string_view::npos || !is_local_host(rest.substr(0, slash), hostName))
		return false;
	*path = rest.substr(slash);
	return true;
}

std::string_view trimmed(std::string_view line)
{
	// The CR goes first: kBlanks does not hold it, so it would shield the blanks before it.
	if (!line.empty() && line.back() == '\r')
		line.remove_suffix(1);
	size_t first = line.find_first_not_of(kBlanks);
	if (first == std::string_view::npos)
		return {};
	size_t last = line.find_last_not_of(kBlanks);
	return line.substr(first, last - first + 1);
}

}  // namespace

std::vector<std::string> parse_uri_list(const char* bytes, size_t size, const char* hostName)
{
	std::vector<std::string> paths;
	std::string_view text(bytes, bytes != nullptr ? size : 0);
	while (!text.empty()) {
		size_t end = text.find('\n');
		std::string_view line = trimmed(text.substr(0, end));
		text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
		std::string_view encoded;
		std::string path;
		if (line.empty() || line[0] == '#' || !local_path(line, hostName, &encoded)
			|| !percent_decode(encoded, &path))
			continue;
		paths.push_back(std::move(path));
	}
	return paths;
}
