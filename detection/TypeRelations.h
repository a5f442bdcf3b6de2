// How the detection policy relates types to each other, on top of the
// database's subclass tree.
//
// All names may be aliases; they are compared as the database's canonical
// names. Any thread may call these.
#pragma once

#include <string>
#include <vector>

namespace detection {

std::string Canonical(const std::string& type);

// Whether `type` lies under `ancestor` in the database's tree.
bool IsSubclass(const std::string& type, const std::string& ancestor);

// The same for judging names, where the types of one family also count as
// under each other (see kFamilies in TypeRelations.cpp): a .h that libmagic
// calls C++, a .m4r ringtone it calls M4A audio, a favicon.ico holding a
// PNG keep their names.
bool IsUnder(const std::string& type, const std::string& ancestor);

// Text of any kind: text/plain or a type under it.
bool IsTextual(const std::string& type);

// The two roots every type lies under, which say nothing of a format.
bool IsUniversal(const std::string& type);

// Whether the database files other types under this one: a generic or
// container type that content may say more about.
bool HasSubtypes(const std::string& type);

// The database's direct parents of a type.
std::vector<std::string> Parents(const std::string& type);

// Whether the database knows the type (it has a definition file).
bool IsKnown(const std::string& type);

}  // namespace detection
