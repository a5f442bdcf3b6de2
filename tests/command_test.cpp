// The kernel kit's programs: one started with an argument vector gets each
// argument and the environment exactly as given, and its caller its wait
// status; the platform's commands are found among its helpers first, a
// PATH that names their directory keeps its order, and the working
// directory is never looked in.
#include "ScopedVariable.h"
#include "TestFiles.h"

#include <PlatformCommand.h>
#include <ProgramRun.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace testing_files;

namespace {

const std::string kHelpers = std::filesystem::canonical(TEST_HELPER_DIR).string();

// What the program printed, run with `arguments` after its name.
std::string printed_by(const char* program, const std::vector<std::string>& arguments,
	char* const envp[] = environ)
{
	std::vector<const char*> argv = {program};
	for (const std::string& argument : arguments)
		argv.push_back(argument.c_str());
	argv.push_back(nullptr);
	int waitStatus = -1;
	std::string printed = CaptureStdout([&] {
		EXPECT_EQ(run_program(program, argv.data(), envp, &waitStatus), B_OK);
	});
	EXPECT_TRUE(WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0) << waitStatus;
	return printed;
}

std::string found(const char* name)
{
	std::string path;
	EXPECT_EQ(find_platform_command(name, &path), B_OK) << name;
	return path;
}

}  // namespace

TEST(RunProgram, EachArgumentArrivesAsItsBytes)
{
	const std::vector<std::string> arguments = {"plain", "two words", "", "a\"quote\" 'single'",
		"$HOME ${PATH} $(id)", "`id`", "back\\slash\\", "new\nline", "-n", "--", "--help",
		"*?[glob]~ ;|&<>#", "invalid \xff\xfe utf-8"};
	std::vector<std::string> withFormat = {"[%s]"};
	withFormat.insert(withFormat.end(), arguments.begin(), arguments.end());
	std::string expected;
	for (const std::string& argument : arguments)
		expected += "[" + argument + "]";
	EXPECT_EQ(printed_by("/usr/bin/printf", withFormat), expected);
}

TEST(RunProgram, GivesTheEnvironmentAndTheWaitStatus)
{
	const char* envp[] = {"ONLY=this one", nullptr};
	EXPECT_EQ(printed_by("/usr/bin/env", {}, const_cast<char* const*>(envp)), "ONLY=this one\n");

	const char* const exits[] = {"/bin/sh", "-c", "exit 3", nullptr};
	int waitStatus = -1;
	ASSERT_EQ(run_program(exits[0], exits, environ, &waitStatus), B_OK);
	ASSERT_TRUE(WIFEXITED(waitStatus));
	EXPECT_EQ(WEXITSTATUS(waitStatus), 3);

	const char* const missing[] = {"tailwright-no-such-program", nullptr};
	EXPECT_EQ(run_program(missing[0], missing, environ, &waitStatus), B_ENTRY_NOT_FOUND);
}

TEST(PlatformCommand, TheHelpersComeFirstAndThePathStaysAsItWas)
{
	const char* path = getenv("PATH");
	const std::string before = path != nullptr ? path : "";
	EXPECT_EQ(found("mimeset"), kHelpers + "/mimeset");
	ScopedVariable none("PATH", nullptr);
	EXPECT_EQ(found("mimeset"), kHelpers + "/mimeset");
	ScopedVariable systemOnly("PATH", "/usr/bin:/bin");
	EXPECT_EQ(found("mimeset"), kHelpers + "/mimeset");
	EXPECT_EQ(found("printf"), "/usr/bin/printf");
	EXPECT_STREQ(getenv("PATH"), "/usr/bin:/bin");
}

TEST(PlatformCommand, APathThatNamesTheHelpersKeepsItsOrder)
{
	ScratchDirectory standIn;
	WriteFile(standIn / "mimeset", "#!/bin/sh\n");
	chmod((standIn / "mimeset").c_str(), 0755);
	ScopedVariable standInFirst("PATH", (standIn.Path() + ":" + kHelpers + ":/usr/bin").c_str());
	EXPECT_EQ(found("mimeset"), standIn / "mimeset");
	ScopedVariable helpersFirst("PATH", (kHelpers + ":" + standIn.Path()).c_str());
	EXPECT_EQ(found("mimeset"), kHelpers + "/mimeset");
}

// An empty entry of PATH, the working directory to a shell, is skipped: a
// file of the directory being corrected is never run.
TEST(PlatformCommand, NeverLooksInTheWorkingDirectory)
{
	ScratchDirectory here;
	WriteFile(here / "tailwright-stand-in", "#!/bin/sh\n");
	chmod((here / "tailwright-stand-in").c_str(), 0755);
	const std::string saved = std::filesystem::current_path();
	std::filesystem::current_path(here.Path());
	for (const char* path : {"", ":", "/usr/bin::/bin", "/usr/bin:"}) {
		SCOPED_TRACE(path);
		ScopedVariable variable("PATH", path);
		std::string command;
		EXPECT_EQ(find_platform_command("tailwright-stand-in", &command), B_ENTRY_NOT_FOUND)
			<< command;
	}
	std::filesystem::current_path(saved);
}
