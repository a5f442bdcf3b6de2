// Writes the seeds of launch_fuzz into a directory: the launches a second
// start of the application sends, made as the platform makes them, and
// ones that ParseLaunch refuses.
//   launch_seeds DIR
#include <AppDefs.h>
#include <CommandLine.h>
#include <File.h>
#include <Message.h>

#include <cstdio>
#include <string>
#include <vector>

static bool write_seed(const std::string& path, const std::vector<std::string>& arguments)
{
	BMessage launch;
	make_launch_message(arguments, &launch);
	BFile file(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
	return file.InitCheck() == B_OK && launch.Flatten(&file) == B_OK;
}

int main(int argc, char** argv)
{
	if (argc != 2) {
		fprintf(stderr, "usage: launch_seeds DIR\n");
		return 2;
	}
	std::string directory = argv[1];
	const char* program = "/usr/bin/Tailwright";
	bool ok = write_seed(directory + "/plain-start.msg", {program})
		&& write_seed(directory + "/open-with.msg",
			{program, kOpenWithOption, "/tmp/photo.jpeg", "/tmp/README", "/tmp/notes."})
		// A command line is never handed over: refused.
		&& write_seed(directory + "/command-line.msg", {program, "style:add", "/tmp/photo.jpeg"});
	if (!ok)
		fprintf(stderr, "launch_seeds: cannot write the seeds into %s\n", argv[1]);
	return ok ? 0 : 1;
}
