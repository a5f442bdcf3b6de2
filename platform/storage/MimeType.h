// BMimeType: a MIME type and what the freedesktop shared-mime-info database
// says of it. The database's index files are read once per process.
#pragma once

#include <String.h>

class BMessage;

class BMimeType {
public:
	BMimeType();
	BMimeType(const char* type);

	// Refuses the empty string and malformed types: no slash, more than one,
	// an empty half, blanks or control characters.
	status_t SetTo(const char* type);
	void Unset();
	status_t InitCheck() const { return fStatus; }
	const char* Type() const;  // null while unset

	static bool IsValid(const char* type);
	bool IsInstalled() const;

	// The type's extensions without the dot, preferred first, as strings
	// under "extensions". An alias answers for its type; a type the
	// database does not know gives B_ENTRY_NOT_FOUND, a known type without
	// simple "*.ext" globs B_OK and no field.
	status_t GetFileExtensions(BMessage* extensions) const;

	// Additions for the detection policy.

	// The database's own name for this type: aliases resolved. A type that
	// is no alias is its own name, known to the database or not.
	status_t GetCanonicalType(BString* canonical) const;
	// True when this type is a subclass of `type`, directly or through
	// others; every text/* type is one of text/plain, and every type but
	// inode/* one of application/octet-stream. text/x-csrc also counts as
	// one of text/x-c++src: libmagic cannot tell C from C++ reliably, and the
	// database already has C++ under C. No type is a subclass of itself (nor
	// of its alias), so a caller can tell the two cases apart.
	bool IsSubclassOf(const char* type) const;
	// The types that list `extension` (no dot, case-insensitive) among
	// their globs, as strings under "types"; when none does, B_OK and no
	// field.
	static status_t GetTypesForExtension(const char* extension, BMessage* types);

private:
	BString fType;
	status_t fStatus;
};
