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
	// database does not know gives B_ENTRY_NOT_FOUND.
	status_t GetFileExtensions(BMessage* extensions) const;

	// Additions for the detection policy.

	// The database's own name for this type: aliases resolved.
	status_t GetCanonicalType(BString* canonical) const;
	// True when this type is a subclass of `type`, directly or through
	// others; every text/* type is one of text/plain.
	bool IsSubclassOf(const char* type) const;
	// The types that list `extension` (no dot, case-insensitive) among
	// their globs, as strings under "types".
	static status_t GetTypesForExtension(const char* extension, BMessage* types);

private:
	BString fType;
	status_t fStatus;
};
