/*
 * Keeps a path as text and its status. SetTo() either tidies the text alone or, where the file
 * system must decide, resolves it to an entry_ref and joins directory and leaf again. Entries and
 * refs take the second half of that route. Failed calls to SetTo() leave the path empty with the
 * error in fStatus, and Path() and Leaf() then return null.
 */
#include <Path.h>

#include <Entry.h>

#include <cstring>
#include <string>

// Drops empty and "." components and a trailing slash, which never change
// what a path names; ".." does, through links, so it is only reported.
static std::string tidy_path(const std::string& path, bool* hasParentStep)
{
	std::string tidy;
	*hasParentStep = false;
	// "/a//./b/" yields the components "a", ".", "b" and empty ones, and becomes "/a/b". A
	// relative "a/b" would also gain a leading slash, so the caller must not use the result for
	// one.
	size_t start = 0;
	while (start < path.size()) {
		size_t end = path.find('/', start);
		if (end == std::string::npos)
			end = path.size();
		std::string component = path.substr(start, end - start);
		if (component == "..")
			*hasParentStep = true;
		if (!component.empty() && component != ".")
			tidy.append("/").append(component);
		start = end + 1;
	}
	return tidy.empty() ? "/" : tidy;
}

static std::string join_path(const char* directory, const char* leaf)
{
	// A leaf of "." stands for the directory itself.
	if (strcmp(leaf, ".") == 0)
		return directory;
	std::string path(directory);
	if (path != "/")
		path.append("/");
	return path.append(leaf);
}

BPath::BPath()
	:
	fStatus(B_NO_INIT)
{
}

BPath::BPath(const char* directory, const char* leaf, bool normalize)
	:
	BPath()
{
	SetTo(directory, leaf, normalize);
}

BPath::BPath(const BEntry* entry)
	:
	BPath()
{
	SetTo(entry);
}

BPath::BPath(const entry_ref* ref)
	:
	BPath()
{
	SetTo(ref);
}

// A relative path or a ".." step is normalized even when not asked for:
// only the file system knows what they name.
status_t BPath::SetTo(const char* directory, const char* leaf, bool normalize)
{
	if (directory == nullptr || directory[0] == '\0' || (leaf != nullptr && leaf[0] == '/')) {
		Unset();
		return fStatus = B_BAD_VALUE;
	}
	std::string path(directory);
	if (leaf != nullptr && leaf[0] != '\0')
		path.append("/").append(leaf);
	bool hasParentStep = false;
	std::string tidy = tidy_path(path, &hasParentStep);
	if (normalize || hasParentStep || directory[0] != '/') {
		entry_ref ref;
		// The untidied path is resolved, because tidying has already put a slash before a relative
		// one.
		status_t status = get_ref_for_path(path.c_str(), &ref);
		if (status != B_OK) {
			Unset();
			return fStatus = status;
		}
		tidy = join_path(ref.directory_path(), ref.name);
	}
	fPath.SetTo(tidy.c_str());
	return fStatus = B_OK;
}

status_t BPath::SetTo(const BEntry* entry)
{
	entry_ref ref;
	status_t status = entry != nullptr ? entry->GetRef(&ref) : B_BAD_VALUE;
	if (status != B_OK) {
		Unset();
		return fStatus = status;
	}
	fPath.SetTo(join_path(ref.directory_path(), ref.name).c_str());
	return fStatus = B_OK;
}

// Through an entry, so that a ref whose directory has gone gives no path.
status_t BPath::SetTo(const entry_ref* ref)
{
	if (ref == nullptr) {
		Unset();
		return fStatus = B_BAD_VALUE;
	}
	BEntry entry(ref);
	return SetTo(&entry);
}

status_t BPath::Append(const char* path, bool normalize)
{
	if (fStatus != B_OK)
		return fStatus;
	// Appending null or an empty string keeps the same path; a failed append leaves this object
	// unset rather than at its old path.
	BString directory(fPath);
	return SetTo(directory.String(), path, normalize);
}

void BPath::Unset()
{
	fPath.SetTo("");
	fStatus = B_NO_INIT;
}

const char* BPath::Path() const
{
	return fStatus == B_OK ? fPath.String() : nullptr;
}

const char* BPath::Leaf() const
{
	if (fStatus != B_OK)
		return nullptr;
	// For "/a/b" the last slash is at 2 and the leaf starts at 3; for "/" the leaf is the empty
	// string.
	return fPath.String() + fPath.FindLast('/') + 1;
}

status_t BPath::GetParent(BPath* parent) const
{
	if (parent == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	if (fPath == "/")
		return B_ENTRY_NOT_FOUND;
	int32 slash = fPath.FindLast('/');
	// "/a/b" has its last slash at 2 and keeps two characters, "/a"; "/a" has it at 0 and keeps
	// one, the root. The copy lets `parent` be this very object.
	BString directory(fPath.String(), slash > 0 ? slash : 1);
	return parent->SetTo(directory.String());
}
