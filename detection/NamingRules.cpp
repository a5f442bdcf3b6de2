#include "NamingRules.h"

#include "ContentWindow.h"
#include "Evidence.h"
#include "FreedesktopMagic.h"
#include "PreferredExtensions.h"
#include "TypeKinds.h"
#include "TypeRelations.h"

#include <Message.h>
#include <MimeType.h>

#include <algorithm>
#include <cstring>
#include <fnmatch.h>
#include <optional>
#include <string_view>
#include <strings.h>

namespace detection::naming {

using Answer = Rule::Answer;
using NameMatch = Question::NameMatch;
using Verdict = FreedesktopMagic::Verdict;
using namespace evidence;

bool Always(const Question&)
{
	return true;
}

// The verdict of the database's rules for `type`, or where it has none, of
// the nearest types above it that have some: never the universal roots, nor
// a type the detected one lies under too, whose rules cannot tell the two
// apart (a .docx that is a spreadsheet matches ZIP's rules as well).
// Where they match, `priority` (if given) becomes the priority they match at.
static Verdict test_with_ancestors(const std::string& type, const std::string& detected,
	ContentWindow* content, int* priority = nullptr, int depth = 0)
{
	Verdict verdict = FreedesktopMagic::Default().Test(type, content, kHint, priority);
	if (verdict != Verdict::kNoRules || depth > 8)
		return verdict;
	for (const std::string& parent : Parents(type)) {
		if (IsUniversal(parent) || IsUnder(detected, parent))
			continue;
		Verdict above = test_with_ancestors(parent, detected, content, priority, depth + 1);
		if (above == Verdict::kMatches)
			return above;
		if (above == Verdict::kContradicts)
			verdict = above;
	}
	return verdict;
}

// Text holds no NUL byte; binary formats nearly always do early on.
static bool looks_like_text(ContentWindow* content)
{
	std::string_view head = content->Head(ContentWindow::kLimit);
	return !head.empty() && head.find('\0') == std::string_view::npos;
}

bool MayBeStale(const Question& question)
{
	return !question.oldType.empty() && !IsTextual(question.oldType)
		&& !question.content->Failed() && looks_like_text(question.content);
}

// Text under a binary format's type whose rules do not match it: the type
// was left from other content (a text file whose inode once held a PNG).
Answer StaleType(Question& question)
{
	bool contradicted = test_with_ancestors(Canonical(question.oldType), "", question.content)
		== Verdict::kContradicts;
	return contradicted ? Answer::Final("") : Answer::Nothing();
}

Answer OldType(Question& question)
{
	return Answer::Final(question.oldType);
}

static std::vector<std::string> extensions_of(const Question& question)
{
	std::vector<std::string> extensions;
	const char* extension;
	for (int32 i = 0; question.extensions != nullptr
		&& question.extensions->FindString("extensions", i, &extension) == B_OK; i++)
		extensions.push_back(extension);
	return extensions;
}

// Whether the database lists the extension for the type, or, where the
// name people use is one it gives another format alone, for any type.
static bool known_extension(const std::vector<std::string>& extensions, const char* extension)
{
	if (std::find(extensions.begin(), extensions.end(), extension) != extensions.end())
		return true;
	BMessage types;
	const char* type;
	return BMimeType::GetTypesForExtension(extension, &types) == B_OK
		&& types.FindString("types", &type) == B_OK;
}

// The table's row for the type, where the database's list begins with the
// name it replaces and knows the one it prefers.
static const PreferredExtension* usual_row(const Question& question)
{
	const std::vector<std::string> extensions = extensions_of(question);
	if (extensions.empty())
		return nullptr;
	const std::string canonical = Canonical(question.type);
	for (const PreferredExtension& row : PreferredExtensions()) {
		if (canonical == row.type && extensions.front() == row.listed
			&& known_extension(extensions, row.preferred))
			return &row;
	}
	return nullptr;
}

bool ListsALegacyNameFirst(const Question& question)
{
	return usual_row(question) != nullptr;
}

Answer UsualExtension(Question& question)
{
	return Answer::Final(usual_row(question)->preferred);
}

Answer FirstExtension(Question& question)
{
	const std::vector<std::string> extensions = extensions_of(question);
	return Answer::Final(extensions.empty() ? "" : extensions.front());
}

// A glob of a name's whole end, "*" and two parts or more: *.tar.gz,
// *.fb2.zip, *.so.[0-9]*.
static bool is_whole_name_glob(const std::string& pattern)
{
	return pattern.size() > 2 && pattern[0] == '*' && pattern[1] == '.'
		&& std::count(pattern.begin(), pattern.end(), '.') >= 2;
}

// The end of the name, from one of its dots, that the glob matches; the
// shortest, so the stem keeps all it can.
static std::string glob_part(const std::string& name, const std::string& pattern)
{
	const std::string end = pattern.substr(1);
	for (size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0;
		dot = name.rfind('.', dot - 1)) {
		if (fnmatch(end.c_str(), name.c_str() + dot, FNM_CASEFOLD) == 0)
			return name.substr(dot);
	}
	return fnmatch(end.c_str(), name.c_str(), FNM_CASEFOLD) == 0 ? name : "";
}

static std::string whole_glob_part(const Question& question)
{
	for (const NameMatch& match : question.nameTypes) {
		if (!is_whole_name_glob(match.pattern))
			continue;
		std::string part = glob_part(question.name, match.pattern);
		if (part.size() > question.extension.size())
			return part;
	}
	return "";
}

bool EndsInWholeNameGlob(const Question& question)
{
	return !whole_glob_part(question).empty();
}

Answer WholeNameGlob(Question& question)
{
	return Answer::Final(whole_glob_part(question));
}

Answer RuleExtension(Question& question)
{
	return Answer::Final(question.extension);
}

Answer Kept(Question& question)
{
	return Answer::Final(question.name);
}

// The stem and the preferred extension; the stem is the name without the
// end that the replacing stage gives.
Answer Renamed(Question& question)
{
	std::string replaced = detection::Decide(Rule::Stage::kReplacing, question);
	std::string stem = question.name.substr(0, question.name.size() - replaced.size());
	return Answer::Final(stem + "." + question.preferred);
}

static bool ends_with(const std::string& name, const std::string& suffix)
{
	return name.size() > suffix.size()
		&& name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool EndsInPreferredExtension(const Question& question)
{
	return !question.preferred.empty() && ends_with(question.name, "." + question.preferred);
}

// A glob "*.ext" whose ".ext" is the name's extension by the rule.
static bool is_rule_extension(const std::string& pattern, const std::string& extension)
{
	return !extension.empty() && pattern.size() == extension.size() + 1 && pattern[0] == '*'
		&& strcasecmp(pattern.c_str() + 1, extension.c_str()) == 0;
}

// A glob of the detected type, or of a type under it, names the file as a
// whole, unless it is a binary type's own plain extension, to be
// normalised. Text keeps any extension of its type: the database lists
// kinds of one text type as its extensions (.xsd for XML, .timer and
// .service for systemd units), not spellings of one name.
bool NamedByGlobs(const Question& question)
{
	for (const NameMatch& match : question.nameTypes) {
		const std::string type = Canonical(match.type);
		bool spelling = is_rule_extension(match.pattern, question.extension)
			&& !IsTextual(question.type);
		if (type == question.type ? !spelling : IsUnder(type, question.type))
			return true;
	}
	return false;
}

bool ListsTheType(const Question& question)
{
	return std::any_of(question.nameTypes.begin(), question.nameTypes.end(),
		[&](const NameMatch& match) { return Canonical(match.type) == question.type; });
}

// Whether the content declares `detected` against `supertype`, a type it
// lies under: for a container or compressor, mimeset names a type under one
// only on the container's own word (its ZIP's `mimetype` or main part, the
// tar in its stream, its streams' kinds); for others, the database's own
// rules for the subtype see it and test more than the supertype's (EPS's
// EPSF header, OpenType's "OTTO"). A generic type's name serves all its
// kinds: feeds, layouts and drawings are saved as .xml.
static bool declares(const std::string& detected, const std::string& supertype,
	ContentWindow* content)
{
	if (ContainerOf(supertype) != nullptr || CompressorOf(supertype) != nullptr)
		return true;
	if (IsGeneric(supertype) || content->Failed())
		return false;
	const FreedesktopMagic& magic = FreedesktopMagic::Default();
	for (const FreedesktopMagic::Match& match : magic.Identify(content))
		if (Canonical(match.type) == detected)
			return match.priority >= kHint && !match.word && magic.SaysMoreThan(match, supertype);
	return false;
}

bool NamesADeclaredSupertype(const Question& question)
{
	return std::any_of(question.nameTypes.begin(), question.nameTypes.end(),
		[&](const NameMatch& match) {
			const std::string type = Canonical(match.type);
			return !IsUniversal(type) && IsSubclass(question.type, type)
				&& declares(question.type, type, question.content);
		});
}

// An extension the database knows no type by is the user's or a program's
// own name (places.db, report.final), not a claim about the format. Not
// the bare dot, nor a name that is all extension, which the extension rule
// renames whole.
bool HasUnknownExtension(const Question& question)
{
	return question.nameTypes.empty() && question.extension.size() > 1
		&& question.name.size() > question.extension.size();
}

// The name says a family the detected type belongs to, whose subtype the
// content does not declare: C for C++, MPEG-4 video for an iPod ringtone.
bool NamesASupertype(const Question& question)
{
	return std::any_of(question.nameTypes.begin(), question.nameTypes.end(),
		[&](const NameMatch& match) {
			const std::string type = Canonical(match.type);
			return !IsUniversal(type) && IsUnder(question.type, type);
		});
}

// The media of pictures, sounds, films and fonts: a type of one of them
// that the database has no rules for is a format of its own that nothing
// can test, not a name of any kind of file.
static bool is_media_kind(const std::string& type)
{
	for (const char* media : {"image/", "audio/", "video/", "font/"})
		if (type.compare(0, strlen(media), media) == 0)
			return true;
	return false;
}

static bool same_media(const std::string& a, const std::string& b)
{
	return a.substr(0, a.find('/')) == b.substr(0, b.find('/'));
}

// The best match of the database's rules for `type`, if any matches.
static std::optional<FreedesktopMagic::Match> match_of(const std::string& type,
	ContentWindow* content)
{
	for (const FreedesktopMagic::Match& match : FreedesktopMagic::Default().Identify(content))
		if (Canonical(match.type) == type)
			return match;
	return std::nullopt;
}

// Whether rules that match for the name's type at `priority` stand against
// the detected type's own match: at a priority as high, or where the
// detected type's rules test nothing more (Pages and Numbers both test for
// Index/Document.iwa). An SVG drawing with a <title> matches HTML's rules
// of 40, and its own root of 80.
static bool stands_against(int priority, const std::string& type,
	const std::optional<FreedesktopMagic::Match>& detected)
{
	return !detected || priority >= detected->priority
		|| !FreedesktopMagic::Default().SaysMoreThan(*detected, type);
}

// The database's own rules for a type the name says match the content, and
// stand against the detected type's; or the name says a format of the same
// media that the database cannot test (a Sun raster image named .ras, which
// the database gives only to CMU's raster format, without rules).
bool ContentFitsName(const Question& question)
{
	if (question.content->Failed())
		return false;
	const std::optional<FreedesktopMagic::Match> detected = match_of(question.type,
		question.content);
	return std::any_of(question.nameTypes.begin(), question.nameTypes.end(),
		[&](const NameMatch& match) {
			const std::string type = Canonical(match.type);
			int priority = -1;
			Verdict verdict = test_with_ancestors(type, question.type, question.content,
				&priority);
			if (verdict == Verdict::kMatches)
				return stands_against(priority, type, detected);
			return verdict == Verdict::kNoRules && is_media_kind(type)
				&& same_media(type, question.type);
		});
}

// Markup whose database magic is a bare XML declaration or an HTML tag:
// found in templates, PHP and Markdown alike, so no signature.
static bool is_generic_markup(const std::string& type)
{
	return type == "application/xml" || type == "text/html" || IsUniversal(type);
}

// Whether the database's own rules also see the detected textual type, or
// one it is related to, in the content: a signature such as a #! line,
// BEGIN:VCALENDAR, WEBVTT or a known XML root, not a guess from keywords.
static bool has_signature(const std::string& detected, ContentWindow* content)
{
	for (const FreedesktopMagic::Match& match : FreedesktopMagic::Default().Identify(content)) {
		std::string type = Canonical(match.type);
		if (match.priority < kTextSignature || match.word || is_generic_markup(type))
			continue;
		if (type == detected || IsUnder(type, detected) || IsUnder(detected, type))
			return true;
	}
	return false;
}

// Text of the text and message media, whatever its kind.
static bool is_plain_kind_of_text(const std::string& type)
{
	return type.compare(0, 5, "text/") == 0 || type.compare(0, 8, "message/") == 0;
}

// Whether the database's rules can say nothing of the name's types: they
// have none, nor have the types above them.
static bool untestable_name(const Question& question)
{
	return !question.nameTypes.empty() && std::all_of(question.nameTypes.begin(),
		question.nameTypes.end(), [&](const NameMatch& match) {
			return test_with_ancestors(Canonical(match.type), question.type, question.content)
				== Verdict::kNoRules;
		});
}

// Text guessed from its words keeps an extension of text, an unknown one,
// or one of a format the database's rules cannot test (an Andrew .ez that
// libmagic calls TeX); a .txt keeps its name against any text of the text
// and message media, signature or not (an e-mail saved as .txt), as it
// says no more than text.
bool TextKeepsText(const Question& question)
{
	if (question.extension.empty() || !IsTextual(question.type))
		return false;
	bool plainName = std::any_of(question.nameTypes.begin(), question.nameTypes.end(),
		[](const NameMatch& match) { return Canonical(match.type) == "text/plain"; });
	if (plainName && is_plain_kind_of_text(question.type))
		return true;
	bool textualName = question.nameTypes.empty() || std::any_of(question.nameTypes.begin(),
		question.nameTypes.end(), [](const NameMatch& match) { return IsTextual(match.type); });
	if (!question.content->Failed() && has_signature(question.type, question.content))
		return false;
	return textualName || untestable_name(question);
}

bool TextBearsItsName(const Question& question)
{
	if (question.content->Failed() || !looks_like_text(question.content))
		return false;
	return question.extension.empty() || question.nameTypes.empty()
		|| std::any_of(question.nameTypes.begin(), question.nameTypes.end(),
			[](const NameMatch& match) { return IsTextual(match.type); });
}

}  // namespace detection::naming
