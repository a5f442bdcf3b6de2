/*
 * Answers questions about one MIME type, kept as a string with a status, by passing it to the
 * process-wide MimeDatabase. SetTo() is the gate: the string is stored only once IsValid() accepts
 * it, and the queries on an object look at fStatus before they reach the database. Lists go into
 * the caller's BMessage, mostly through add_strings(). The static queries need no object and check
 * only their arguments.
 */
#include <MimeType.h>

#include <Message.h>
#include <MimeDatabase.h>

#include <cstring>

// Adds each string under `field`; the first failure stops.
static status_t add_strings(BMessage* message, const char* field,
	const std::vector<std::string>& strings)
{
	// An empty list gives B_OK and adds no field. After a failure the strings already added stay
	// in the message.
	status_t status = B_OK;
	for (size_t i = 0; status == B_OK && i < strings.size(); i++)
		status = message->AddString(field, strings[i].c_str());
	return status;
}

BMimeType::BMimeType()
	:
	fStatus(B_NO_INIT)
{
}

BMimeType::BMimeType(const char* type)
	:
	fStatus(B_NO_INIT)
{
	SetTo(type);
}

status_t BMimeType::SetTo(const char* type)
{
	Unset();
	// A refused type leaves the object empty, with B_BAD_VALUE in place of the B_NO_INIT that
	// Unset() has just set; the former type is not kept.
	if (!IsValid(type))
		return fStatus = B_BAD_VALUE;
	fType = type;
	return fStatus = B_OK;
}

void BMimeType::Unset()
{
	fType = "";
	fStatus = B_NO_INIT;
}

const char* BMimeType::Type() const
{
	return fStatus == B_OK ? fType.String() : nullptr;
}

bool BMimeType::IsValid(const char* type)
{
	if (type == nullptr)
		return false;
	const char* slash = strchr(type, '/');
	// Exactly one slash with text on both sides: "text/plain" passes, while "text", "/plain",
	// "text/" and "a/b/c" do not.
	if (slash == nullptr || slash == type || slash[1] == '\0' || strchr(slash + 1, '/') != nullptr)
		return false;
	// Read as unsigned, since a byte such as 0xC3 would be negative in a signed char and be
	// refused as a control character.
	for (const unsigned char* c = reinterpret_cast<const unsigned char*>(type); *c != '\0'; c++)
		if (*c <= ' ' || *c == 0x7F)
			return false;
	return true;
}

bool BMimeType::IsInstalled() const
{
	if (fStatus != B_OK)
		return false;
	MimeDatabase& database = MimeDatabase::Default();
	std::vector<std::string> extensions;
	// Only the status counts, so a known type with an empty extension list is installed too.
	return database.GetExtensions(database.CanonicalType(fType.String()), &extensions) == B_OK;
}

status_t BMimeType::GetFileExtensions(BMessage* extensions) const
{
	if (extensions == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return B_NO_INIT;
	MimeDatabase& database = MimeDatabase::Default();
	std::vector<std::string> found;
	status_t status = database.GetExtensions(database.CanonicalType(fType.String()), &found);
	return status == B_OK ? add_strings(extensions, "extensions", found) : status;
}

status_t BMimeType::GetCanonicalType(BString* canonical) const
{
	if (canonical == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return B_NO_INIT;
	canonical->SetTo(MimeDatabase::Default().CanonicalType(fType.String()).c_str());
	return B_OK;
}

bool BMimeType::IsSubclassOf(const char* type) const
{
	// An unset object and a malformed `type` both answer false, the same as a plain "no".
	if (fStatus != B_OK || !IsValid(type))
		return false;
	return MimeDatabase::Default().IsSubclassOf(fType.String(), type);
}

status_t BMimeType::GetSubclasses(BMessage* types) const
{
	if (types == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return B_NO_INIT;
	return add_strings(types, "types", MimeDatabase::Default().ChildrenOf(fType.String()));
}

status_t BMimeType::GetSuperclasses(BMessage* types) const
{
	if (types == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return B_NO_INIT;
	return add_strings(types, "types", MimeDatabase::Default().ParentsOf(fType.String()));
}

status_t BMimeType::GetTypesForExtension(const char* extension, BMessage* types)
{
	if (extension == nullptr || extension[0] == '\0' || types == nullptr)
		return B_BAD_VALUE;
	return add_strings(types, "types", MimeDatabase::Default().TypesForExtension(extension));
}

status_t BMimeType::GetTypesForName(const char* name, BMessage* types)
{
	if (name == nullptr || name[0] == '\0' || types == nullptr)
		return B_BAD_VALUE;
	status_t status = B_OK;
	for (const MimeDatabase::NameMatch& match : MimeDatabase::Default().TypesForName(name)) {
		// Type and pattern are added in pairs to keep their indexes equal. If adding a pattern
		// fails, "types" is left one longer than "patterns", so the message is usable only on
		// B_OK.
		status = types->AddString("types", match.type.c_str());
		if (status == B_OK)
			status = types->AddString("patterns", match.pattern.c_str());
		if (status != B_OK)
			break;
	}
	return status;
}

status_t BMimeType::GetDatabaseDirectories(BMessage* directories)
{
	if (directories == nullptr)
		return B_BAD_VALUE;
	return add_strings(directories, "directories", MimeDatabase::Default().Directories());
}
