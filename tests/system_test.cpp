// The platform's system(): the shell finds the platform's own mimeset first,
// a PATH that names its directory keeps its order, and the process's own
// environment stays as it was.
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace testing_files;

namespace {

const std::string kTools = std::filesystem::canonical(TEST_HELPER_DIR).string();

// What the shell of system() finds as mimeset.
std::string found_mimeset(const ScratchDirectory& scratch)
{
	std::string found = scratch / "found";
	EXPECT_EQ(system(("command -v mimeset >'" + found + "'").c_str()), 0);
	return ReadFile(found);
}

// The PATH the process was started with, before the platform was loaded.
std::string starting_path()
{
	std::string environment = std::string(1, '\0') + ReadFile("/proc/self/environ");
	size_t start = environment.find(std::string("\0PATH=", 6));
	if (start == std::string::npos)
		return "";
	start += 6;
	return environment.substr(start, environment.find('\0', start) - start);
}

}  // namespace

TEST(System, TheShellFindsThePlatformsToolsFirstAndTheProcessKeepsItsPath)
{
	ScratchDirectory scratch;
	const char* path = getenv("PATH");
	EXPECT_EQ(path != nullptr ? path : "", starting_path());
	EXPECT_EQ(found_mimeset(scratch), kTools + "/mimeset\n");
	EXPECT_EQ(getenv("PATH"), starting_path());
}

TEST(System, APathThatNamesTheToolsKeepsItsOrder)
{
	ScratchDirectory scratch;
	ScratchDirectory standIn;
	WriteFile(standIn / "mimeset", "#!/bin/sh\n");
	chmod((standIn / "mimeset").c_str(), 0755);
	const char* path = getenv("PATH");
	std::string saved = path != nullptr ? path : "";
	setenv("PATH", (standIn.Path() + ":" + kTools + ":" + saved).c_str(), 1);
	EXPECT_EQ(found_mimeset(scratch), standIn / "mimeset\n");
	setenv("PATH", saved.c_str(), 1);
}

TEST(System, GivesTheShellsWaitStatus)
{
	int status = system("exit 3");
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 3);
	EXPECT_NE(system(nullptr), 0);
}
