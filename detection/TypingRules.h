// The rules of the typing stage, which mimeset asks of libmagic's answer:
// rules 1, 4 and 5 of the detection policy. PolicyRules.cpp lists them in
// their order, each trigger beside its function; Question.h says what they
// are given.
#pragma once

#include "PolicyRules.h"

namespace detection::typing {

// Rule 1: content that names no format gets no type.
bool IsEmpty(const Question& question);
bool NamesNoFormat(const Question& question);
Rule::Answer NoType(Question& question);

// Rule 5: libmagic's names as the database names them.
bool Always(const Question& question);
Rule::Answer DatabaseName(Question& question);

// Rule 4: a second opinion where libmagic stops early; the first to find a
// format ends the stage.
bool StartsAsZip(const Question& question);
Rule::Answer ZipDeclaration(Question& question);
bool IsText(const Question& question);
Rule::Answer XmlRoot(Question& question);
bool SaysNothingSpecific(const Question& question);
Rule::Answer DatabaseMagic(Question& question);
bool IsCompressed(const Question& question);
Rule::Answer TarInside(Question& question);
bool HasStreamKinds(const Question& question);
Rule::Answer StreamKinds(Question& question);
bool IsMpegAudio(const Question& question);
Rule::Answer MpegLayer(Question& question);
bool HasSubtypes(const Question& question);
Rule::Answer DatabaseSubtype(Question& question);
bool IsTextGuess(const Question& question);
Rule::Answer TextSignature(Question& question);

// The plain correction: the type detected.
Rule::Answer DetectedType(Question& question);

}  // namespace detection::typing
