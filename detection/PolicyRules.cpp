#include "PolicyRules.h"

#include "NamingRules.h"
#include "TypingRules.h"

namespace detection {

using Stage = Rule::Stage;
namespace t = typing;
namespace n = naming;

// Numbered as docs/design-notes.md numbers them; the rows of a stage in the
// order they are asked. A row without a number is the plain correction's
// own step, what the engine does where no rule speaks; it ends its stage.
static constexpr Rule kRules[] = {
	// mimeset types the content, from libmagic's answer.
	{"1a", "Empty content names no format", Stage::kTyping, t::IsEmpty, t::NoType},
	{"5", "libmagic's names as the database names them", Stage::kTyping, t::Always,
		t::DatabaseName},
	{"4a", "A ZIP's own declaration", Stage::kTyping, t::StartsAsZip, t::ZipDeclaration},
	{"4b", "An XML document's root element", Stage::kTyping, t::IsText, t::XmlRoot},
	{"4c", "The database's magic where libmagic says nothing specific", Stage::kTyping,
		t::SaysNothingSpecific, t::DatabaseMagic},
	{"4d", "The tar inside a compressed stream", Stage::kTyping, t::IsCompressed,
		t::TarInside},
	{"4e", "The stream kinds of a media container", Stage::kTyping, t::HasStreamKinds,
		t::StreamKinds},
	{"4f", "MPEG audio's layer", Stage::kTyping, t::IsMpegAudio, t::MpegLayer},
	{"4g", "A subtype the database's magic sees", Stage::kTyping, t::HasSubtypes,
		t::DatabaseSubtype},
	{"4h", "A text signature over libmagic's guess", Stage::kTyping, t::IsTextGuess,
		t::TextSignature},
	{"1b", "Plain text and unknown data name no format", Stage::kTyping, t::NamesNoFormat,
		t::NoType},
	{"", "The type detected", Stage::kTyping, t::Always, t::DetectedType},

	// The engine, where no type was found, reverts to the old one.
	{"1c", "A stale type names no text", Stage::kReverting, n::MayBeStale, n::StaleType},
	{"", "The old type", Stage::kReverting, n::Always, n::OldType},

	// The engine asks the type for its extension.
	{"6", "The extension people use", Stage::kExtension, n::ListsALegacyNameFirst,
		n::UsualExtension},
	{"", "The first extension listed", Stage::kExtension, n::Always, n::FirstExtension},

	// The engine names the file: the present name where it stays, else the
	// stem and the extension.
	{"2a", "The preferred extension is there", Stage::kNaming, n::EndsInPreferredExtension,
		n::Kept},
	{"2b", "A glob of the type or of a subtype names the whole name", Stage::kNaming,
		n::NamedByGlobs, n::Kept},
	{"2c", "Another extension of the type is normalised", Stage::kNaming, n::ListsTheType,
		n::Renamed},
	{"2d", "A supertype's name gives way to the subtype the content declares",
		Stage::kNaming, n::NamesADeclaredSupertype, n::Renamed},
	{"2e", "An extension the database does not know is the user's", Stage::kNaming,
		n::HasUnknownExtension, n::Kept},
	{"2f", "Any other supertype's name stays", Stage::kNaming, n::NamesASupertype, n::Kept},
	{"2g", "The database's rules for the name's type match", Stage::kNaming,
		n::ContentFitsName, n::Kept},
	{"3", "Text never overrules text", Stage::kNaming, n::TextKeepsText, n::Kept},
	{"", "The stem and the extension", Stage::kNaming, n::Always, n::Renamed},

	// What a correction replaces of the name, before the extension goes on.
	{"2h", "A whole-name glob is replaced whole", Stage::kReplacing, n::EndsInWholeNameGlob,
		n::WholeNameGlob},
	{"", "The extension by the extension rule", Stage::kReplacing, n::Always,
		n::RuleExtension},
};

std::span<const Rule> Rules()
{
	return kRules;
}

std::string Decide(Stage stage, Question& question, const Rule** decidedBy)
{
	for (const Rule& rule : kRules) {
		if (rule.stage != stage || !rule.trigger(question))
			continue;
		Rule::Answer answer = rule.decide(question);
		if (answer.kind != Rule::Answer::Kind::kFinal)
			continue;
		if (decidedBy != nullptr)
			*decidedBy = &rule;
		return answer.value;
	}
	return "";
}

}  // namespace detection
