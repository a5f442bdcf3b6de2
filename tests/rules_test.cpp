// The detection policy's rules on real files, one case a line of
// rule-cases.txt: the real command line corrects a copy of the case's
// fixture under its given name, in a directory of its own, and the file must
// then bear the expected name and type.
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace testing_files;

namespace {

struct RuleCase {
	int line;
	std::string fixture;
	std::string given;
	std::string style;
	std::string expected;
	std::string type;
};

std::vector<RuleCase> ReadCases(const std::string& path)
{
	std::vector<RuleCase> cases;
	std::ifstream file(path);
	EXPECT_TRUE(file.is_open()) << path;
	std::string text;
	for (int line = 1; std::getline(file, text); line++) {
		std::istringstream words(text);
		RuleCase row{line, "", "", "", "", ""};
		if (!(words >> row.fixture) || row.fixture[0] == '#')
			continue;
		std::string more;
		if (!(words >> row.given >> row.style >> row.expected >> row.type) || (words >> more))
			ADD_FAILURE() << path << ":" << line << ": not five fields";
		else
			cases.push_back(row);
	}
	return cases;
}

// The MIME database the cases are judged on: the system's alone, with a
// user directory that does not exist.
std::vector<std::string> CaseDatabase(const ScratchDirectory& home)
{
	return {"XDG_DATA_DIRS=/usr/share", "XDG_DATA_HOME=" + home / "no-data"};
}

std::string FixturePath(const std::string& fixture)
{
	return fixture[0] == '/' ? fixture : std::string(TEST_SOURCE_DIR) + "/" + fixture;
}

// "-" is the empty type that the engine writes back where none was found.
std::string RawType(const std::string& type)
{
	return (type == "-" ? "" : type) + '\0';
}

TEST(RuleCases, EachFileGetsItsNameAndType)
{
	ScratchDirectory home;
	std::vector<std::string> environment = CaseDatabase(home);
	environment.insert(environment.end(),
		{"DISPLAY", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME=" + home.Path()});
	std::vector<RuleCase> cases = ReadCases(TEST_SOURCE_DIR "/tests/rule-cases.txt");
	EXPECT_GT(cases.size(), 50u);
	for (const RuleCase& row : cases) {
		SCOPED_TRACE("rule-cases.txt:" + std::to_string(row.line) + ": " + row.given);
		ScratchDirectory directory;
		WriteFile(directory / row.given, ReadFile(FixturePath(row.fixture)));
		ProgramRun run = RunProgram({TEST_BIN_DIR "/Tailwright", "style:" + row.style,
			directory / row.given}, environment);
		EXPECT_EQ(run.exitStatus, 0) << run.err;
		ASSERT_EQ(directory.Names(), std::vector<std::string>{row.expected}) << run.out;
		EXPECT_EQ(RawAttribute(directory / row.expected, "BEOS:TYPE"), RawType(row.type));
	}
}

}  // namespace
