// The names libmagic gives some types where the freedesktop database has
// names of its own. Aliases the database lists itself are not repeated here:
// mimeset resolves those through the database.
#pragma once

#include <span>

struct MagicTypeName {
	const char* magic;
	const char* database;
};

// The whole table, for the test that checks it against the database.
std::span<const MagicTypeName> magic_type_names();

// The database's name for a type as libmagic names it; the name itself when
// the two agree or the database has no such type.
const char* database_name_for_magic_type(const char* magicType);

// Where libmagic gives one name to types the database tells apart, and says
// which it is only in its description: content named `magic` whose
// description holds `marker` is of the database's type `database`.
struct MagicRefinement {
	const char* magic;
	const char* marker;
	const char* database;
};

std::span<const MagicRefinement> magic_refinements();
// Whether a name as libmagic gives it has refinements, worth asking
// libmagic for its description.
bool has_refinements(const char* magicType);
// The type that the description picks for the name; the name itself when
// none does.
const char* refined_magic_type(const char* magicType, const char* description);
