#include <Entry.h>

#include <cstdlib>
#include <cstring>

static status_t replace_text(char** slot, const char* text)
{
	char* copy = nullptr;
	if (text != nullptr && (copy = strdup(text)) == nullptr)
		return B_NO_MEMORY;
	free(*slot);
	*slot = copy;
	return B_OK;
}

entry_ref::entry_ref()
	:
	device(-1),
	directory(-1),
	name(nullptr),
	fDirectoryPath(nullptr)
{
}

entry_ref::entry_ref(dev_t device, ino_t directory, const char* name)
	:
	device(device),
	directory(directory),
	name(nullptr),
	fDirectoryPath(nullptr)
{
	set_name(name);
}

entry_ref::entry_ref(const entry_ref& other)
	:
	entry_ref()
{
	*this = other;
}

entry_ref& entry_ref::operator=(const entry_ref& other)
{
	if (this != &other) {
		device = other.device;
		directory = other.directory;
		replace_text(&name, other.name);
		replace_text(&fDirectoryPath, other.fDirectoryPath);
	}
	return *this;
}

entry_ref::~entry_ref()
{
	free(name);
	free(fDirectoryPath);
}

status_t entry_ref::set_name(const char* newName)
{
	return replace_text(&name, newName);
}

status_t entry_ref::set_directory_path(const char* path)
{
	return replace_text(&fDirectoryPath, path);
}

bool entry_ref::operator==(const entry_ref& other) const
{
	if (device != other.device || directory != other.directory)
		return false;
	if (name == nullptr || other.name == nullptr)
		return name == other.name;
	return strcmp(name, other.name) == 0;
}
