#include "NamePolicy.h"

#include "ContentWindow.h"
#include "FreedesktopMagic.h"
#include "TypeRelations.h"

#include <Message.h>
#include <MimeType.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <strings.h>
#include <vector>

namespace detection {

namespace {

struct NameMatch {
	std::string type;
	std::string pattern;
};

// The types whose globs match the whole name, as the database orders them.
std::vector<NameMatch> types_of_name(const std::string& name)
{
	std::vector<NameMatch> matches;
	BMessage types;
	if (name.empty() || BMimeType::GetTypesForName(name.c_str(), &types) != B_OK)
		return matches;
	const char* type;
	const char* pattern;
	for (int32 i = 0; types.FindString("types", i, &type) == B_OK
		&& types.FindString("patterns", i, &pattern) == B_OK; i++)
		matches.push_back({type, pattern});
	return matches;
}

// A glob "*.ext" whose ".ext" is the name's extension by the rule.
bool is_rule_extension(const std::string& pattern, const std::string& extension)
{
	return !extension.empty() && pattern.size() == extension.size() + 1 && pattern[0] == '*'
		&& strcasecmp(pattern.c_str() + 1, extension.c_str()) == 0;
}

bool ends_with(const std::string& name, const std::string& suffix)
{
	return name.size() > suffix.size()
		&& name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Rules below this priority are hints (C's "/*", TeX's "%"): content that
// matches them is no evidence for a name (an XPM image is C too).
constexpr int kEvidenceFloor = 40;

// The verdict of the database's rules for `type`, or where it has none, of
// the nearest types above it that have some: never the universal roots, nor
// a type the detected one lies under too, whose rules cannot tell the two
// apart (a .docx that is a spreadsheet matches ZIP's rules as well).
FreedesktopMagic::Verdict test_with_ancestors(const std::string& type,
	const std::string& detected, ContentWindow* content, int depth = 0)
{
	const FreedesktopMagic& magic = FreedesktopMagic::Default();
	FreedesktopMagic::Verdict verdict = magic.Test(type, content, kEvidenceFloor);
	if (verdict != FreedesktopMagic::Verdict::kNoRules || depth > 8)
		return verdict;
	for (const std::string& parent : Parents(type)) {
		if (IsUniversal(parent) || IsUnder(detected, parent))
			continue;
		FreedesktopMagic::Verdict above = test_with_ancestors(parent, detected, content,
			depth + 1);
		if (above == FreedesktopMagic::Verdict::kMatches)
			return above;
		if (above == FreedesktopMagic::Verdict::kContradicts)
			verdict = above;
	}
	return verdict;
}

// Below this priority the database's text magic is a hint (C's "/*",
// TeX's "%"), no signature.
constexpr int kSignatureFloor = 50;

// Markup whose database magic is a bare XML declaration or an HTML tag:
// found in templates, PHP and Markdown alike, so no signature.
bool is_generic_markup(const std::string& type)
{
	return type == "application/xml" || type == "text/html" || IsUniversal(type);
}

// Whether the database's own rules also see the detected textual type, or
// one it is related to, in the content: a signature such as a #! line,
// BEGIN:VCALENDAR, WEBVTT or a known XML root, not a guess from keywords.
bool has_signature(const std::string& detected, ContentWindow* content)
{
	for (const FreedesktopMagic::Match& match : FreedesktopMagic::Default().Identify(content)) {
		std::string type = Canonical(match.type);
		if (match.priority < kSignatureFloor || is_generic_markup(type))
			continue;
		if (type == detected || IsUnder(type, detected) || IsUnder(detected, type))
			return true;
	}
	return false;
}

// A glob of the detected type, or of a type under it, names the file as a
// whole, unless it is a binary type's own plain extension, to be
// normalised. Text keeps any extension of its type: the database lists
// kinds of one text type as its extensions (.xsd for XML, .timer and
// .service for systemd units), not spellings of one name.
bool named_by_globs(const std::vector<NameMatch>& matches, const std::string& extension,
	const std::string& detected)
{
	for (const NameMatch& match : matches) {
		const std::string type = Canonical(match.type);
		bool spelling = is_rule_extension(match.pattern, extension) && !IsTextual(detected);
		if (type == detected ? !spelling : IsUnder(type, detected))
			return true;
	}
	return false;
}

bool lists_detected_type(const std::vector<NameMatch>& matches, const std::string& detected)
{
	return std::any_of(matches.begin(), matches.end(),
		[&](const NameMatch& match) { return Canonical(match.type) == detected; });
}

// The name says a family the detected type belongs to.
bool names_a_supertype(const std::vector<NameMatch>& matches, const std::string& detected)
{
	return std::any_of(matches.begin(), matches.end(), [&](const NameMatch& match) {
		const std::string type = Canonical(match.type);
		return !IsUniversal(type) && IsUnder(detected, type);
	});
}

// The media of pictures, sounds, films and fonts: a type of one of them
// that the database has no rules for is a format of its own that nothing
// can test, not a name of any kind of file.
bool is_media_kind(const std::string& type)
{
	for (const char* media : {"image/", "audio/", "video/", "font/"})
		if (type.compare(0, strlen(media), media) == 0)
			return true;
	return false;
}

bool same_media(const std::string& a, const std::string& b)
{
	return a.substr(0, a.find('/')) == b.substr(0, b.find('/'));
}

// The database's own rules for a type the name says match the content, or
// the name says a format of the same media that the database cannot test
// (a Sun raster image named .ras, which the database gives only to CMU's
// raster format, without rules).
bool content_fits_name(const std::vector<NameMatch>& matches, const std::string& detected,
	ContentWindow* content)
{
	if (content->Failed())
		return false;
	return std::any_of(matches.begin(), matches.end(), [&](const NameMatch& match) {
		const std::string type = Canonical(match.type);
		FreedesktopMagic::Verdict verdict = test_with_ancestors(type, detected, content);
		return verdict == FreedesktopMagic::Verdict::kMatches
			|| (verdict == FreedesktopMagic::Verdict::kNoRules && is_media_kind(type)
				&& same_media(type, detected));
	});
}

// An extension the database knows no type by is the user's or a program's
// own name (places.db, report.final), not a claim about the format: it
// stays. Not the bare dot, nor a name that is all extension, which the
// extension rule renames whole.
bool unknown_extension(const std::vector<NameMatch>& matches, const std::string& name,
	const std::string& extension)
{
	return matches.empty() && extension.size() > 1 && name.size() > extension.size();
}

// Text of the text and message media, whatever its kind.
bool is_plain_kind_of_text(const std::string& type)
{
	return type.compare(0, 5, "text/") == 0 || type.compare(0, 8, "message/") == 0;
}

// Text guessed from its words keeps an extension of text, or an unknown one;
// a .txt keeps its name against any text of the text and message media,
// signature or not (an e-mail saved as .txt), as it says no more than text.
bool text_keeps_text(const std::vector<NameMatch>& matches, const std::string& extension,
	const std::string& detected, ContentWindow* content)
{
	if (extension.empty() || !IsTextual(detected))
		return false;
	bool plainName = std::any_of(matches.begin(), matches.end(),
		[](const NameMatch& match) { return Canonical(match.type) == "text/plain"; });
	if (plainName && is_plain_kind_of_text(detected))
		return true;
	bool textualName = matches.empty() || std::any_of(matches.begin(), matches.end(),
		[](const NameMatch& match) { return IsTextual(match.type); });
	return textualName && (content->Failed() || !has_signature(detected, content));
}

// Text holds no NUL byte; binary formats nearly always do early on.
bool looks_like_text(ContentWindow* content)
{
	std::string_view head = content->Head(ContentWindow::kLimit);
	return !head.empty() && head.find('\0') == std::string_view::npos;
}

}  // namespace

bool KeepsName(const std::string& name, const std::string& extension,
	const std::string& detected, const std::string& preferred, ContentWindow* content)
{
	if (ends_with(name, "." + preferred))
		return true;
	const std::vector<NameMatch> matches = types_of_name(name);
	if (named_by_globs(matches, extension, detected))
		return true;
	if (lists_detected_type(matches, detected))
		return false;
	return unknown_extension(matches, name, extension) || names_a_supertype(matches, detected)
		|| content_fits_name(matches, detected, content)
		|| text_keeps_text(matches, extension, detected, content);
}

bool PlainTextKeepsName(const std::string& name, const std::string& extension,
	ContentWindow* content)
{
	if (content->Failed() || !looks_like_text(content))
		return false;
	if (extension.empty())
		return true;
	const std::vector<NameMatch> matches = types_of_name(name);
	return matches.empty() || std::any_of(matches.begin(), matches.end(),
		[](const NameMatch& match) { return IsTextual(match.type); });
}

bool IsStaleType(const std::string& oldType, ContentWindow* content)
{
	if (oldType.empty() || IsTextual(oldType) || content->Failed() || !looks_like_text(content))
		return false;
	return test_with_ancestors(Canonical(oldType), "", content)
		== FreedesktopMagic::Verdict::kContradicts;
}

}  // namespace detection
