// The rules the engine asks once the content is typed: which type stands
// where none was found (rule 1), which extension the type gets (rule 6),
// which end of the name a correction replaces, and whether the name the
// file bears stays (rules 2 and 3). PolicyRules.cpp lists them in their
// order, each trigger beside its function; Question.h says what they are
// given.
#pragma once

#include "PolicyRules.h"

namespace detection::naming {

bool Always(const Question& question);

// Reverting. Rule 1: a type the content contradicts names no text.
bool MayBeStale(const Question& question);
Rule::Answer StaleType(Question& question);
// The plain correction: the old type.
Rule::Answer OldType(Question& question);

// The extension. Rule 6: the one people use.
bool ListsALegacyNameFirst(const Question& question);
Rule::Answer UsualExtension(Question& question);
// The plain correction: the first listed.
Rule::Answer FirstExtension(Question& question);

// Replacing. Rule 2: a whole-name glob is replaced whole.
bool EndsInWholeNameGlob(const Question& question);
Rule::Answer WholeNameGlob(Question& question);
// The plain correction: the extension by the extension rule.
Rule::Answer RuleExtension(Question& question);

// Naming: the name the file is to bear, its present one where it stays.
Rule::Answer Kept(Question& question);
Rule::Answer Renamed(Question& question);
// Rule 2: keep what the content confirms.
bool EndsInPreferredExtension(const Question& question);
bool NamedByGlobs(const Question& question);
bool ListsTheType(const Question& question);
bool NamesADeclaredSupertype(const Question& question);
bool HasUnknownExtension(const Question& question);
bool NamesASupertype(const Question& question);
bool ContentFitsName(const Question& question);
// Rule 3: text never overrules text.
bool TextKeepsText(const Question& question);

// For the report, where detection found no format: rule 1 keeps the name
// of text content, and the name is right where it says no other format.
bool TextBearsItsName(const Question& question);

}  // namespace detection::naming
