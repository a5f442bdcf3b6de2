// The extension people use for a type, where the database lists a legacy
// or another format's name first (rule 6 of the detection policy).
#pragma once

#include <string>
#include <vector>

class BMessage;

namespace detection {

struct PreferredExtension {
	const char* type;      // canonical
	const char* listed;    // what the database lists first
	const char* preferred; // the one used instead, listed for the type too
};

// The whole table, for the test that holds it to shared-mime-info's database.
const std::vector<PreferredExtension>& PreferredExtensions();

// The extension a file of `type` is given: the first of the database's
// list (the "extensions" strings of `extensions`, in its order), unless
// the table names another for the type and that first one is the legacy
// name it replaces. A list a user reordered in their own database keeps its
// first; "" when the list is empty.
std::string PreferredExtensionOf(const std::string& type, const BMessage& extensions);

}  // namespace detection
