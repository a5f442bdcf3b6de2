#include "MagicTypeNames.h"

#include <cstring>

// Rows are found by running libmagic on real files (bench/accuracy/survey.sh
// lists every name it gives on a machine): the left name is what it says,
// unknown to the database; the right one is the database's type for the
// same content. The tests hold every row to both halves of that. A right
// type without extensions (executables) makes the engine keep the name.
// Names the survey finds that no database type fits stay out, and the engine
// keeps such a file's name: application/x-terminfo, application/x-java-jmod,
// text/x-asm (given to CSS too), text/x-Algol68 (given to Pascal),
// text/x-lisp (Lisp and Scheme alike), audio/x-unknown and a few others.
static constexpr MagicTypeName kTypeNames[] = {
	{"application/vnd.microsoft.portable-executable", "application/x-ms-dos-executable"},
	{"application/vnd.ms-opentype", "font/otf"},
	{"application/x-bytecode.python", "application/x-python-bytecode"},
	{"application/x-dosexec", "application/x-ms-dos-executable"},
	{"application/x-java-applet", "application/x-java"},
	{"application/x-pie-executable", "application/x-executable"},
	{"audio/vnd.dolby.dd-raw", "audio/ac3"},
	{"audio/x-hx-aac-adts", "audio/aac"},
	{"font/sfnt", "font/ttf"},
	{"font/x-postscript-pfb", "application/x-font-type1"},
	{"image/x-ms-bmp", "image/bmp"},
	{"image/x-portable-greymap", "image/x-portable-graymap"},
	{"text/x-awk", "application/x-awk"},
	{"text/x-c++", "text/x-c++src"},
	{"text/x-gawk", "application/x-awk"},
	{"text/x-m4", "application/x-m4"},
	{"text/x-nawk", "application/x-awk"},
	{"text/x-objective-c", "text/x-objcsrc"},
	{"text/x-php", "application/x-php"},
	{"text/x-ruby", "application/x-ruby"},
	{"text/x-script.python", "text/x-python3"},
	{"text/x-shellscript", "application/x-shellscript"},
	{"video/MP2T", "video/mp2t"},
};

// libmagic names all PostScript application/postscript; only its description
// says "type EPS" of Encapsulated PostScript. It knows Creative Labs' voice
// files by name only, and names their type "audio/x-unknown".
static constexpr MagicRefinement kRefinements[] = {
	{"application/postscript", ", type EPS", "image/x-eps"},
	{"audio/x-unknown", "Creative Labs voice data", "audio/x-voc"},
};

std::span<const MagicTypeName> magic_type_names()
{
	return kTypeNames;
}

const char* database_name_for_magic_type(const char* magicType)
{
	for (const MagicTypeName& name : kTypeNames)
		if (strcmp(name.magic, magicType) == 0)
			return name.database;
	return magicType;
}

std::span<const MagicRefinement> magic_refinements()
{
	return kRefinements;
}

bool has_refinements(const char* magicType)
{
	for (const MagicRefinement& refinement : kRefinements)
		if (strcmp(refinement.magic, magicType) == 0)
			return true;
	return false;
}

const char* refined_magic_type(const char* magicType, const char* description)
{
	for (const MagicRefinement& refinement : kRefinements)
		if (strcmp(refinement.magic, magicType) == 0
			&& strstr(description, refinement.marker) != nullptr)
			return refinement.database;
	return magicType;
}
