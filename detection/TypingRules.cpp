#include "TypingRules.h"

#include "ArchiveReading.h"
#include "ContentWindow.h"
#include "Evidence.h"
#include "FreedesktopMagic.h"
#include "MagicTypeNames.h"
#include "StreamEvidence.h"
#include "TypeKinds.h"
#include "TypeRelations.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace detection::typing {

using Answer = Rule::Answer;
using Match = FreedesktopMagic::Match;
using namespace evidence;

static const char* const kPlainText = "text/plain";
static const char* const kOctetStream = "application/octet-stream";

// A second opinion's find ends the stage; none, or a name of no format,
// leaves it to the next rule.
static Answer found(const std::string& type)
{
	if (type.empty() || IsUniversal(type))
		return Answer::Nothing();
	return Answer::Final(type);
}

bool IsEmpty(const Question& question)
{
	return question.magicType == "inode/x-empty" || question.magicType == "application/x-empty";
}

bool NamesNoFormat(const Question& question)
{
	return question.type.empty() || IsUniversal(question.type);
}

Answer NoType(Question&)
{
	return Answer::Final("");
}

bool Always(const Question&)
{
	return true;
}

Answer DatabaseName(Question& question)
{
	question.type = Canonical(database_name_for_magic_type(question.magicType.c_str()));
	return Answer::GoOn();
}

bool StartsAsZip(const Question& question)
{
	return question.archives != nullptr
		&& question.content->Head(4) == std::string_view("PK\x03\x04", 4);
}

Answer ZipDeclaration(Question& question)
{
	return found(question.archives->ZipDeclaredType(question.fd));
}

bool IsText(const Question& question)
{
	return IsTextual(question.type);
}

// The root element is the document's own word for its vocabulary: it
// outranks what libmagic guesses from the first tags (a Dia shape that
// draws with SVG elements is a Dia shape).
Answer XmlRoot(Question& question)
{
	std::string root = Canonical(FreedesktopMagic::Default().RootType(question.content));
	return found(!root.empty() && IsKnown(root) ? root : "");
}

bool SaysNothingSpecific(const Question& question)
{
	return detection::SaysNothingSpecific(question.type);
}

// What libmagic said of content whose type the database's magic decides:
// text, binary data, or a family of formats (a container, a compressor,
// XML...). A type the database lacks counts as text or data by its media.
enum class Said { kText, kData, kFamily };

static Said what_libmagic_said(const std::string& type)
{
	bool known = IsKnown(type);
	if (type == kPlainText || (!known && type.compare(0, 5, "text/") == 0))
		return Said::kText;
	return type == kOctetStream || !known ? Said::kData : Said::kFamily;
}

// Markup whose database magic is a bare XML declaration or an HTML tag:
// found in templates, PHP and Markdown alike, so no format of its own.
static bool is_generic_markup(const std::string& type)
{
	return type == "application/xml" || type == "text/html";
}

// Text takes a text type of some weight, or one whose rule opens the file
// with a few bytes ("From " of an mbox); a binary type only where the
// match tests a few bytes, more than a chance pair of letters would.
static bool names_text(const Match& match, const std::string& candidate)
{
	if (match.word || is_generic_markup(candidate))
		return false;
	if (IsTextual(candidate))
		return match.priority >= kHint || (match.opening
			&& match.priority >= kTextOpening && match.tested >= kTextOpeningBytes);
	return match.priority >= kBinaryFormat && match.tested >= kTextAsBinaryBytes;
}

static bool names_data(const Match& match, const std::string& candidate)
{
	return !IsTextual(candidate) && match.priority >= kBinaryFormat;
}

// For a family libmagic named `type`, whose own rules match at
// `typePriority` (-1 when none does): a type under it whose rules test
// more than the family's (Ogg audio's rule is the container's "OggS";
// Vorbis tests more), or one the database ranks above the family's own
// rules (KOffice's gzip, a playlist libmagic calls HTML, XHTML over HTML);
// never one of its ancestors.
static bool refines_family(const Match& match, const std::string& candidate,
	const std::string& type, int typePriority)
{
	if (match.word || match.priority < kHint || IsSubclass(type, candidate)
		|| !FreedesktopMagic::Default().SaysMoreThan(match, type))
		return false;
	return IsSubclass(candidate, type) || match.priority > typePriority;
}

// The highest priority at which `matches` see `type`, -1 where none does.
static int priority_of(const std::vector<Match>& matches, const std::string& type)
{
	int priority = -1;
	for (const Match& match : matches)
		if (Canonical(match.type) == type)
			priority = std::max(priority, match.priority);
	return priority;
}

// The database's own rules decide, as its sniffing does: the best match
// that weighs enough, highest priority first, then the longest.
Answer DatabaseMagic(Question& question)
{
	const std::vector<Match> matches = FreedesktopMagic::Default().Identify(question.content);
	const Said said = what_libmagic_said(question.type);
	const int typePriority = priority_of(matches, question.type);
	for (const Match& match : matches) {
		const std::string candidate = Canonical(match.type);
		if (candidate == question.type || !IsKnown(candidate))
			continue;
		bool weighs = said == Said::kText ? names_text(match, candidate)
			: said == Said::kData ? names_data(match, candidate)
			: refines_family(match, candidate, question.type, typePriority);
		if (weighs)
			return found(candidate);
	}
	return Answer::Nothing();
}

bool IsCompressed(const Question& question)
{
	return question.archives != nullptr && CompressorOf(question.type) != nullptr;
}

Answer TarInside(Question& question)
{
	const char* tar = CompressorOf(question.type)->tar;
	return found(IsKnown(tar) && question.archives->HoldsTar(question.fd) ? tar : "");
}

bool HasStreamKinds(const Question& question)
{
	const Container* container = ContainerOf(question.type);
	return container != nullptr && container->audio != nullptr;
}

Answer StreamKinds(Question& question)
{
	return found(MediaTypeByStreams(question.type, question.content));
}

bool IsMpegAudio(const Question& question)
{
	return question.type == "audio/mpeg";
}

Answer MpegLayer(Question& question)
{
	return found(MpegAudioLayerType(question.type, question.content));
}

// A specific type of libmagic's that the database files others under:
// TIFF (raw camera images), ELF executables (AppImages), JSON (notebooks),
// TrueType (OpenType), PostScript (Type 1 fonts).
bool HasSubtypes(const Question& question)
{
	return !detection::SaysNothingSpecific(question.type) && detection::HasSubtypes(question.type);
}

Answer DatabaseSubtype(Question& question)
{
	const FreedesktopMagic& magic = FreedesktopMagic::Default();
	for (const Match& match : magic.Identify(question.content)) {
		const std::string candidate = Canonical(match.type);
		if (!match.word && match.priority >= kHint && IsSubclass(candidate, question.type)
			&& magic.SaysMoreThan(match, question.type))
			return found(candidate);
	}
	return Answer::Nothing();
}

// Text libmagic names from its words, where the database's rules see a
// signature of another text type instead ("<?php" in what libmagic calls
// C++).
bool IsTextGuess(const Question& question)
{
	return !detection::SaysNothingSpecific(question.type) && IsTextual(question.type);
}

Answer TextSignature(Question& question)
{
	const std::vector<Match> matches = FreedesktopMagic::Default().Identify(question.content);
	const int typePriority = priority_of(matches, question.type);
	for (const Match& match : matches) {
		const std::string candidate = Canonical(match.type);
		if (match.priority <= typePriority || match.priority < kTextSignature)
			break;
		if (!match.word && IsTextual(candidate) && !is_generic_markup(candidate)
			&& candidate != question.type && !IsSubclass(question.type, candidate))
			return found(candidate);
	}
	return Answer::Nothing();
}

Answer DetectedType(Question& question)
{
	return Answer::Final(question.type);
}

}  // namespace detection::typing
