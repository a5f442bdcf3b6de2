// The platform's system(): the shell finds the platform's own mimeset first,
// a PATH that names its directory keeps its order, the process's own
// environment stays as it was, and a line it runs without the shell does
// what the shell does with it.
#include "ScopedVariable.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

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

// The wait status and the output of a line, the output's lines sorted
// when `sorted` (the environment's order is the shell's own business).
std::string result(int status, const std::string& output, bool sorted)
{
	std::vector<std::string> lines;
	std::istringstream stream(output);
	for (std::string line; std::getline(stream, line);)
		lines.push_back(line);
	if (sorted)
		std::sort(lines.begin(), lines.end());
	std::string text = "status " + std::to_string(status) + "\n";
	for (const std::string& line : lines)
		text += line + "\n";
	return text;
}

// What system() makes of `line`.
std::string through_system(const std::string& line, const std::string& outputFile, bool sorted)
{
	int output = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
	fflush(stdout);
	int saved = dup(STDOUT_FILENO);
	dup2(output, STDOUT_FILENO);
	close(output);
	int status = system(line.c_str());
	dup2(saved, STDOUT_FILENO);
	close(saved);
	return result(status, ReadFile(outputFile), sorted);
}

// What the shell itself makes of `line`.
std::string through_shell(const std::string& line, const std::string& outputFile, bool sorted)
{
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(),
		O_WRONLY | O_CREAT | O_TRUNC, 0644);
	const char* argv[] = {"sh", "-c", "--", line.c_str(), nullptr};
	pid_t shell;
	int status = -1;
	if (posix_spawn(&shell, "/bin/sh", &actions, nullptr, const_cast<char**>(argv), environ) == 0)
		waitpid(shell, &status, 0);
	posix_spawn_file_actions_destroy(&actions);
	return result(status, ReadFile(outputFile), sorted);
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

// Lines of literal words system() starts itself; the rest go to the shell.
// Either way the program, its arguments, its environment and the status
// must be the shell's.
TEST(System, RunsEveryLineAsTheShellWould)
{
	ScratchDirectory scratch;
	const char* path = getenv("PATH");
	ScopedVariable toolsFirst("PATH", (kTools + ":" + (path != nullptr ? path : "")).c_str());
	WriteFile(scratch / "no-interpreter", "echo a script without its interpreter line\n");
	chmod((scratch / "no-interpreter").c_str(), 0755);
	WriteFile(scratch / "not-executable", "#!/bin/sh\necho ran\n");
	struct Case {
		std::string line;
		bool sorted;
	} cases[] = {
		{"exec printf '[%s]\\n' plain \"double quoted\" 'single $HOME' a\\ b \"\" '' x=y", false},
		{"exec printf '[%s]\\n' \"a\\$b\\\\c\\\"d\\e\" 'it'\\''s' \"new\nline\"", false},
		{"exec printf '[%s]' \"/tmp/Fran\xc3\xa7ois/a,b:c+d@e%f-g_h.txt\"", false},
		{"exec printf '[%s]' $HOME", false},
		{"exec printf '[%s]' \"$HOME\"", false},
		{"exec printf '[%s]' \"`echo x`\"", false},
		{"exec printf '[%s]' ~", false},
		{"exec printf '[%s]' \\\nb", false},
		{"exec printf '[%s]' \"a\\\nb\"", false},
		{"exec printf '[%s]' a; printf '[%s]' b", false},
		{"exec printf '[%s]' a | cat", false},
		{"exec printf '[%s]' \"unterminated", false},
		{"exec printf '[%s]' a\\", false},
		{"exec printf '[%s]'\ta", false},
		{"exec printf '[%s]' * ?", false},
		{"exec -- printf [%s] a", false},
		{"exec", false},
		{"exec tailwright-no-such-program", false},
		{"exec " + scratch / "no-interpreter", false},
		{"exec " + scratch / "not-executable", false},
		{"exec env", true},
	};
	const char* pwds[] = {nullptr, "/", "relative", ""};
	for (const char* pwd : pwds) {
		ScopedVariable workingDirectory("PWD", pwd);
		for (const Case& c : cases) {
			SCOPED_TRACE(c.line + " with PWD " + (pwd != nullptr ? pwd : "unset"));
			EXPECT_EQ(through_system(c.line, scratch / "system", c.sorted),
				through_shell(c.line, scratch / "shell", c.sorted));
		}
	}
}
