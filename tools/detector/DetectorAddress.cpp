#include "DetectorAddress.h"

#include "DetectorName.h"

#include <InstallDirectory.h>
#include <Message.h>
#include <MimeType.h>
#include <PrivateSockets.h>
#include <RuntimeDirectory.h>

#include <magic.h>

#include <algorithm>
#include <string_view>

static std::string file_mark(const std::string& path)
{
	char identity[160];
	// A missing file still gets a line, with an empty identity, so its later appearance changes
	// the marks.
	if (detector_file_identity(path.c_str(), identity, sizeof(identity)) != 0)
		identity[0] = '\0';
	return path + " " + identity + "\n";
}

// The MIME directories; updating one renames files in it, which its own
// change time shows.
static std::string database_marks()
{
	BMessage message;
	BMimeType::GetDatabaseDirectories(&message);
	std::string marks;
	const char* directory;
	for (int32 i = 0; message.FindString("directories", i, &directory) == B_OK; i++)
		marks += file_mark(directory);
	return marks;
}

// libmagic's files, each compiled or not, as magic_load() looks for them.
static std::string magic_marks()
{
	std::string_view list = magic_getpath(nullptr, 0);
	std::string marks;
	while (!list.empty()) {
		std::string path(list.substr(0, list.find(':')));
		marks += file_mark(path) + file_mark(path + ".mgc");
		// Skips the path and its colon: "a:b" leaves "b". The last path has no colon, so min()
		// keeps the count within the list.
		list.remove_prefix(std::min(list.size(), path.size() + 1));
	}
	return marks;
}

std::string DetectorAddress::DatabaseMarks()
{
	return database_marks() + magic_marks();
}

status_t DetectorAddress::Get(const std::string& program, DetectorAddress* address)
{
	char name[32];
	if (detector_socket_name(program.c_str(), name, sizeof(name)) != 0)
		return B_ENTRY_NOT_FOUND;
	std::string directory;
	status_t status = private_xdg_runtime_directory(kProgramName, &directory);
	if (status != B_OK)
		return status;
	address->socket = directory + "/" + name + ".socket";
	address->lock = directory + "/" + name + ".lock";
	sockaddr_un ignored;
	return make_socket_address(address->socket, &ignored);
}

status_t DetectorAddress::ProgramBeside(std::string* program)
{
	std::string helpers = install_directory(InstallDirectory::kHelpers);
	if (helpers.empty())
		return B_ENTRY_NOT_FOUND;
	*program = helpers + "/" + kProgramName;
	return B_OK;
}
