// The detection policy's rules on real files, one case a line of
// tests/cases/rules.txt: the real command line corrects a copy of the
// case's fixture under its given name with its style, in a directory of its
// own, on the tests' MIME database, and the file must then bear the
// expected name and type.
#include "CorrectionCases.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

using namespace testing_files;

namespace {

TEST(RuleCases, EachFileGetsItsNameAndType)
{
	ScratchDirectory home;
	std::vector<std::string> environment = TestMimeDatabase();
	environment.insert(environment.end(),
		{"DISPLAY", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME=" + home.Path()});
	std::vector<CorrectionCase> cases = ReadCorrectionCases("rules.txt");
	EXPECT_GT(cases.size(), 50u);
	for (const CorrectionCase& row : cases) {
		SCOPED_TRACE(row.where + ": " + row.given);
		ASSERT_FALSE(row.style.empty());
		ScratchDirectory directory;
		WriteFile(directory / row.given, row.content);
		ProgramRun run = RunProgram({TEST_BIN_DIR "/Tailwright", "style:" + row.style,
			directory / row.given}, environment);
		EXPECT_EQ(run.exitStatus, 0) << run.err;
		ASSERT_EQ(directory.Names(), std::vector<std::string>{row.expected}) << run.out;
		EXPECT_EQ(RawAttribute(directory / row.expected, "BEOS:TYPE"), row.type + '\0');
		EXPECT_EQ(ReadFile(directory / row.expected), row.content) << "content changed";
	}
}

}  // namespace
