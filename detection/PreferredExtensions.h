// The extension people use for a type, where the database lists a legacy
// or another format's name first: the data of rule 6 of the detection
// policy (NamingRules.h).
#pragma once

#include <string>
#include <vector>

namespace detection {

struct PreferredExtension {
	const char* type;      // canonical
	const char* listed;    // what the database lists first
	const char* preferred; // the one used instead, known to the database
};

// The whole table, for the test that holds it to shared-mime-info's database.
const std::vector<PreferredExtension>& PreferredExtensions();

}  // namespace detection
