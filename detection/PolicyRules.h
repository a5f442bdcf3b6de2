// The detection policy as its rules: one ordered table (PolicyRules.cpp),
// each row with the number and name that docs/design-notes.md gives it, the
// stage of a correction it belongs to, its trigger and its function. A
// stage's answer is the first final word of its rows in the table's order;
// each stage ends in a row that always answers: what the plain correction
// does where no rule speaks.
#pragma once

#include "Question.h"

#include <span>
#include <string>

struct Rule {
	// The moments of one correction at which rules are asked.
	enum class Stage {
		kTyping,     // mimeset: the type of the content, from libmagic's
		kReverting,  // the engine, where none was found: what the old type stands for
		kExtension,  // the engine: which of the type's extensions a file gets
		kReplacing,  // the engine: which end of the name a correction replaces
		kNaming,     // the engine: the name the file is to bear
	};

	// What a rule says: nothing, so the next row is asked; its final word,
	// the stage's answer; or nothing yet, the question made ready for the
	// rows after it.
	struct Answer {
		enum class Kind { kNothing, kFinal, kGoOn };
		Kind kind;
		std::string value;

		static Answer Nothing() { return {Kind::kNothing, ""}; }
		static Answer Final(std::string value) { return {Kind::kFinal, std::move(value)}; }
		static Answer GoOn() { return {Kind::kGoOn, ""}; }
	};

	const char* number;  // "" for the plain correction's own step
	const char* name;
	Stage stage;
	bool (*trigger)(const Question&);
	Answer (*decide)(Question&);
};

namespace detection {

std::span<const Rule> Rules();

// The stage's answer to the question, and the row that gave it (if asked).
std::string Decide(Rule::Stage stage, Question& question, const Rule** decidedBy = nullptr);

}  // namespace detection
