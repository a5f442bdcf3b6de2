/*
 * Puts each question about a file to the policy's rules. Each function fills a fresh Question with
 * what its caller passed and, but for PlainTextKeepsName, has Decide run one stage of the table
 * over it. The Question is dropped on return, so nothing carries over from one stage to the next.
 */
#include "Policy.h"

#include "NamingRules.h"
#include "PolicyRules.h"

#include <Message.h>
#include <MimeType.h>

namespace detection {

using Stage = Rule::Stage;

// The types whose globs match the whole name, as the database orders them.
static std::vector<Question::NameMatch> types_of_name(const std::string& name)
{
	std::vector<Question::NameMatch> matches;
	BMessage types;
	// An empty name or a failed lookup gives an empty list, the same as a name that no glob
	// matches.
	if (name.empty() || BMimeType::GetTypesForName(name.c_str(), &types) != B_OK)
		return matches;
	const char* type;
	const char* pattern;
	// Types and patterns are parallel lists paired by index; the first index lacking either ends
	// the loop.
	for (int32 i = 0; types.FindString("types", i, &type) == B_OK
		&& types.FindString("patterns", i, &pattern) == B_OK; i++)
		matches.push_back({type, pattern});
	return matches;
}

std::string ContentType(const std::string& magicType, int fd, ContentWindow* content,
	const ArchiveReading* archives, const Rule** decidedBy)
{
	Question question;
	question.content = content;
	question.fd = fd;
	question.archives = archives;
	question.magicType = magicType;
	return Decide(Stage::kTyping, question, decidedBy);
}

std::string RevertedType(const std::string& oldType, ContentWindow* content)
{
	Question question;
	question.content = content;
	question.oldType = oldType;
	return Decide(Stage::kReverting, question);
}

bool PlainTextKeepsName(const std::string& name, const std::string& extension,
	ContentWindow* content)
{
	Question question;
	question.content = content;
	question.name = name;
	question.extension = extension;
	question.nameTypes = types_of_name(name);
	// Asks one rule directly, since the answer is yes or no rather than a stage's string; `type`
	// and `preferred` stay empty.
	return naming::TextBearsItsName(question);
}

std::string PreferredExtensionOf(const std::string& type, const BMessage& extensions,
	const Rule** decidedBy)
{
	Question question;
	question.type = type;
	// Only the address is kept, which suffices because the Question ends with this call.
	question.extensions = &extensions;
	return Decide(Stage::kExtension, question, decidedBy);
}

std::string NameFor(const std::string& name, const std::string& extension,
	const std::string& detected, const std::string& preferred, ContentWindow* content,
	const Rule** decidedBy)
{
	Question question;
	question.content = content;
	question.type = detected;
	question.name = name;
	question.extension = extension;
	question.nameTypes = types_of_name(name);
	question.preferred = preferred;
	return Decide(Stage::kNaming, question, decidedBy);
}

}  // namespace detection
