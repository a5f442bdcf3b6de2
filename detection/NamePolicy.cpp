#include "NamePolicy.h"

#include "ContentWindow.h"
#include "FreedesktopMagic.h"
#include "TypeRelations.h"

#include <Message.h>
#include <MimeType.h>

#include <algorithm>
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

// The verdict of the database's rules for `type`, or where it has none, of
// the nearest types above it that have some (never the universal roots).
FreedesktopMagic::Verdict test_with_ancestors(const std::string& type, ContentWindow* content,
	int depth = 0)
{
	const FreedesktopMagic& magic = FreedesktopMagic::Default();
	FreedesktopMagic::Verdict verdict = magic.Test(type, content);
	if (verdict != FreedesktopMagic::Verdict::kNoRules || depth > 8)
		return verdict;
	for (const std::string& parent : Parents(type)) {
		if (IsUniversal(parent))
			continue;
		FreedesktopMagic::Verdict above = test_with_ancestors(parent, content, depth + 1);
		if (above == FreedesktopMagic::Verdict::kMatches)
			return above;
		if (above == FreedesktopMagic::Verdict::kContradicts)
			verdict = above;
	}
	return verdict;
}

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
		if (is_generic_markup(type))
			continue;
		if (type == detected || IsUnder(type, detected) || IsUnder(detected, type))
			return true;
	}
	return false;
}

// A glob of the detected type, or of a type under it, names the file as a
// whole, unless it is the type's own plain extension, to be normalised.
bool named_by_globs(const std::vector<NameMatch>& matches, const std::string& extension,
	const std::string& detected)
{
	for (const NameMatch& match : matches) {
		const std::string type = Canonical(match.type);
		if (type == detected ? !is_rule_extension(match.pattern, extension)
				: IsUnder(type, detected))
			return true;
	}
	return false;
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
	bool toNormalise = std::any_of(matches.begin(), matches.end(),
		[&](const NameMatch& match) { return Canonical(match.type) == detected; });
	if (toNormalise)
		return false;

	for (const NameMatch& match : matches) {
		const std::string type = Canonical(match.type);
		if (!IsUniversal(type) && IsUnder(detected, type))
			return true;
	}
	if (!content->Failed()) {
		for (const NameMatch& match : matches) {
			if (test_with_ancestors(Canonical(match.type), content)
				== FreedesktopMagic::Verdict::kMatches)
				return true;
		}
	}

	if (extension.empty() || !IsTextual(detected))
		return false;
	bool textualName = matches.empty() || std::any_of(matches.begin(), matches.end(),
		[](const NameMatch& match) { return IsTextual(match.type); });
	return textualName && (content->Failed() || !has_signature(detected, content));
}

bool IsStaleType(const std::string& oldType, ContentWindow* content)
{
	if (oldType.empty() || IsTextual(oldType) || content->Failed())
		return false;
	return test_with_ancestors(Canonical(oldType), content)
		== FreedesktopMagic::Verdict::kContradicts;
}

}  // namespace detection
