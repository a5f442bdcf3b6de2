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

	// Further queries of the database.

	// The database's own name for this type: aliases resolved. A type that
	// is no alias is its own name, known to the database or not.
	status_t GetCanonicalType(BString* canonical) const;
	// True when this type is a subclass of `type`, directly or through
	// others; every text/* type is one of text/plain, and every type but
	// inode/* one of application/octet-stream. No type is a subclass of
	// itself (nor of its alias), so a caller can tell the two cases apart.
	bool IsSubclassOf(const char* type) const;
	// The types the database files directly under this one, and those it
	// files this one directly under (its subclasses index only), as strings
	// under "types"; B_OK and no field when there are none.
	status_t GetSubclasses(BMessage* types) const;
	status_t GetSuperclasses(BMessage* types) const;
	// The types that list `extension` (no dot, case-insensitive) among
	// their globs, as strings under "types"; when none does, B_OK and no
	// field.
	static status_t GetTypesForExtension(const char* extension, BMessage* types);
	// The types with a glob that matches the whole leaf name, as the
	// database decides between them (heaviest, then longest glob first):
	// strings under "types", and the glob that matched each under
	// "patterns" at the same index.
	static status_t GetTypesForName(const char* name, BMessage* types);
	// The database's directories, the user's own first, as strings under
	// "directories": where its other index files (magic, XMLnamespaces) are.
	static status_t GetDatabaseDirectories(BMessage* directories);

private:
	BString fType;
	status_t fStatus;
};
