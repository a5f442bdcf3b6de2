// BPath: an absolute path string.
#pragma once

#include <String.h>
#include <StorageDefs.h>

// Forward declarations are enough here, since the class only handles pointers to these types.
class BEntry;
struct entry_ref;

class BPath {
public:
	BPath();
	// With its defaults this also converts a plain string to a BPath implicitly.
	BPath(const char* directory, const char* leaf = nullptr, bool normalize = false);
	BPath(const BEntry* entry);
	// Passing a bare nullptr does not compile: the three pointer overloads match it equally well.
	BPath(const entry_ref* ref);

	status_t SetTo(const char* directory, const char* leaf = nullptr, bool normalize = false);
	status_t SetTo(const BEntry* entry);
	status_t SetTo(const entry_ref* ref);
	status_t Append(const char* path, bool normalize = false);
	void Unset();
	status_t InitCheck() const { return fStatus; }

	// Null while the path is not set.
	const char* Path() const;
	const char* Leaf() const;
	status_t GetParent(BPath* parent) const;

private:
	BString fPath;
	status_t fStatus;
};
