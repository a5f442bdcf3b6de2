// How much the freedesktop database's own content rules weigh, in one
// block: each threshold is named for what it lets through. Priorities are
// the database's (0 to 100; 50 where a rule says none); bytes are those a
// match tests (FreedesktopMagic::Match). Measured on the accuracy corpora
// (bench/accuracy) and the cases of tests/rules.
#pragma once

#include <cstddef>

namespace detection::evidence {

// Below this priority a rule is a hint (C's "/*", TeX's "%", the ELF
// header of every executable): content that matches it confirms no name
// and contradicts no type. So is a lone lower-case word at the start
// ("class", "function"), whatever its priority: many languages begin so.
constexpr int kHint = 40;

// A text type's rule from this priority is a signature, which may correct
// a text extension (rule 3): BEGIN:VCALENDAR, WEBVTT, a #! line.
constexpr int kTextSignature = 50;

// Content libmagic calls plain text takes a text type from the database's
// rules that weigh more than a hint (SVG after a comment, Perl's "use
// strict"), bare markup aside, or from a rule of this priority that tests
// the file's first bytes, this many of them at least ("From " opens an
// mbox; "%" and "//" open too much to tell anything).
constexpr int kTextOpening = 20;
constexpr size_t kTextOpeningBytes = 5;

// A binary type takes unknown binary data from this priority; text content
// only where the match also tests this many bytes ("[playlist]", not "BM").
constexpr int kBinaryFormat = 50;
constexpr size_t kTextAsBinaryBytes = 4;

}  // namespace detection::evidence
