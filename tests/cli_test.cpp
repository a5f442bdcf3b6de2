// The command line, run as the real program: exact standard output, nothing
// on standard error, exit status 0, and the file's name afterwards.
#include "TestFiles.h"

#include <File.h>
#include <Message.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

using namespace testing_files;

namespace {

const std::string kUsage = "Syntax:  Tailwright style:[add|correct|remove] /path/file \n";
const std::string kNoType = "file.GetAttrInfo(BEOS:TYPE)B_ENTRY_NOT_FOUND \n";

class CommandLineTest : public ::testing::Test {
protected:
	void SetUp() override { WriteFile(fFiles / "holiday.jpg", PngBytes()); }

	// No display, and a settings directory of its own.
	ProgramRun Tailwright(std::vector<std::string> arguments,
		std::vector<std::string> before = {}, const std::string& bin = TEST_BIN_DIR)
	{
		std::vector<std::string> argv = before;
		argv.push_back(bin + "/Tailwright");
		argv.insert(argv.end(), arguments.begin(), arguments.end());
		return RunProgram(argv, {"DISPLAY", "WAYLAND_DISPLAY",
			"XDG_CONFIG_HOME=" + fSettings.Path(), "XDG_RUNTIME_DIR=" + fSettings.Path()});
	}

	// The complaint's line, then the usage text with its credit lines and
	// the empty line.
	static void ExpectComplaint(const ProgramRun& run, const std::string& complaint)
	{
		ASSERT_EQ(run.out.compare(0, complaint.size() + kUsage.size(), complaint + kUsage), 0)
			<< run.out;
		std::string credits = run.out.substr(complaint.size() + kUsage.size());
		size_t first = credits.find('\n');
		ASSERT_NE(first, std::string::npos);
		EXPECT_GT(first, 0u) << "an empty credit line";
		size_t second = credits.find('\n', first + 1);
		ASSERT_NE(second, std::string::npos);
		EXPECT_GT(second, first + 1) << "an empty credit line";
		EXPECT_EQ(credits.substr(second + 1), "\n");
	}

	ScratchDirectory fFiles;
	ScratchDirectory fSettings;
};

TEST_F(CommandLineTest, RefusesWrongArgumentsWithUsage)
{
	const std::string file = fFiles / "holiday.jpg";
	const struct { std::vector<std::string> arguments; const char* complaint; } table[] = {
		{{"style:add"}, "Both file and style, please.\n"},
		{{file}, "Both file and style, please.\n"},
		{{"style:add", file, file}, "Not more than one file, please.\n"},
		{{"style:add", file, "x", "y"}, "Not more than one file, please.\n"},
		{{"Style:add", file}, "What style?\n"},
		{{"style:add ", file}, "What style?\n"},
		{{"add", file}, "What style?\n"},
		{{"style:ask", file}, "What style?\n"},
		{{"", file}, "What style?\n"},
	};
	for (const auto& row : table) {
		ProgramRun run = Tailwright(row.arguments);
		SCOPED_TRACE(row.arguments[0]);
		ExpectComplaint(run, row.complaint);
		EXPECT_EQ(run.err, "");
		EXPECT_EQ(run.exitStatus, 0);
		EXPECT_EQ(fFiles.Names(), std::vector<std::string>{"holiday.jpg"});
	}
}

TEST_F(CommandLineTest, ReportsAFileThatCannotBeOpened)
{
	const std::string missing = fFiles / "no such file";
	ProgramRun run = Tailwright({"style:add", missing});
	ExpectComplaint(run, "Tailwright could not open file: " + missing + " \nB_ENTRY_NOT_FOUND \n");
	EXPECT_EQ(run.err, "");
	EXPECT_EQ(run.exitStatus, 0);

	// Unreadable: as root, run the program as nobody.
	const std::string locked = fFiles / "locked.jpg";
	WriteFile(locked, PngBytes());
	chmod(locked.c_str(), 0);
	chmod(fFiles.Path().c_str(), 0777);
	chmod(fSettings.Path().c_str(), 0777);
	Unprivileged nobody({"Tailwright", "mimeset"});
	if (!nobody.unavailable.empty())
		GTEST_SKIP() << nobody.unavailable;
	run = Tailwright({"style:add", locked}, nobody.before, nobody.bin);
	ExpectComplaint(run, "Tailwright could not open file: " + locked
		+ " \nB_PERMISSION_DENIED \n");
	EXPECT_EQ(run.err, "");
	EXPECT_EQ(run.exitStatus, 0);
	EXPECT_TRUE(Exists(locked));
}

// What has no bytes of its own is refused at once, never waited for: a FIFO
// without a writer, a socket, a device.
TEST_F(CommandLineTest, RefusesWhatIsNoRegularFileWithoutWaiting)
{
	std::vector<std::string> specials = {fFiles / "fifo.png", fFiles / "socket.png"};
	ASSERT_EQ(mkfifo(specials[0].c_str(), 0644), 0);
	int listening = socket(AF_UNIX, SOCK_STREAM, 0);
	sockaddr_un address = {};
	address.sun_family = AF_UNIX;
	strncpy(address.sun_path, specials[1].c_str(), sizeof(address.sun_path) - 1);
	ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
	// The null device's numbers, under a name of the test's own.
	if (geteuid() == 0) {
		specials.push_back(fFiles / "null.png");
		ASSERT_EQ(mknod(specials[2].c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
	}
	for (const std::string& special : specials) {
		SCOPED_TRACE(special);
		ProgramRun run = Tailwright({"style:add", special});
		ExpectComplaint(run, "Tailwright could not open file: " + special + " \nB_BAD_TYPE \n");
		EXPECT_EQ(run.exitStatus, 0);
		EXPECT_TRUE(Exists(special));
	}
	close(listening);
}

TEST_F(CommandLineTest, CorrectsOneFileWithEachStyle)
{
	const struct { const char* style; const char* leaf; std::string content; const char* after;
		std::string printed; } table[] = {
		{"style:add", "holiday.jpg", PngBytes(), "holiday.png", kNoType},
		{"style:add", "invoice", PdfBytes(), "invoice.pdf", kNoType},
		{"style:correct", "photo.jpeg", JpegBytes(), "photo.jpg", kNoType},
		{"style:correct", "invoice", PdfBytes(), "invoice", kNoType},
		{"style:remove", "photo.jpeg", JpegBytes(), "photo", kNoType},
		{"style:remove", "README", PlainTextBytes(), "README", kNoType},
	};
	for (const auto& row : table) {
		ScratchDirectory directory;
		WriteFile(directory / row.leaf, row.content);
		ProgramRun run = Tailwright({row.style, directory / row.leaf});
		SCOPED_TRACE(std::string(row.style) + " " + row.leaf);
		EXPECT_EQ(run.out, row.printed);
		EXPECT_EQ(run.err, "");
		EXPECT_EQ(run.exitStatus, 0);
		EXPECT_EQ(directory.Names(), std::vector<std::string>{row.after});
		EXPECT_EQ(ReadFile(directory / row.after), row.content);
	}
}

// "Open With" from a file manager: the files reach the application as
// opened files, are corrected on the worker with the saved style, and are
// done before the program ends, even though it has no window to open here.
TEST_F(CommandLineTest, OpenedFilesAreCorrectedWithTheSavedStyle)
{
	BMessage settings;
	settings.AddPoint("winloc", BPoint(10, 20));
	settings.AddInt8("CorrectionStyle", 2);
	BFile file((fSettings / "Quenlow.Tailwright").c_str(),
		B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
	ASSERT_EQ(settings.Flatten(&file), B_OK);
	std::vector<std::string> arguments = {"--open-with"};
	for (int i = 0; i < 40; i++) {
		std::string leaf = "photo" + std::to_string(i) + ".jpeg";
		WriteFile(fFiles / leaf, JpegBytes());
		arguments.push_back(fFiles / leaf);
	}
	ProgramRun run = Tailwright(arguments);
	EXPECT_EQ(run.exitStatus, 0);
	EXPECT_NE(run.err.find("no X display"), std::string::npos) << run.err;
	std::string reports;
	for (int i = 0; i < 40; i++)
		reports += kNoType;
	EXPECT_EQ(run.out, reports);
	std::vector<std::string> expected = {"holiday.jpg"};
	for (int i = 0; i < 40; i++)
		expected.push_back("photo" + std::to_string(i));
	std::sort(expected.begin(), expected.end());
	EXPECT_EQ(fFiles.Names(), expected);
}

// The engine starts mimeset itself, with no shell between, whatever the
// path holds: every program that strace sees started is ours. (The leak
// checker of a sanitized tree cannot run under ptrace.)
TEST_F(CommandLineTest, StartsMimesetWithoutAShell)
{
	const std::string directory = fFiles / "it's \"$HOME\" `id` -n";
	std::filesystem::create_directory(directory);
	WriteFile(directory + "/holiday.jpg", PngBytes());
	const char* asan = getenv("ASAN_OPTIONS");
	ProgramRun run = RunProgram({"strace", "-f", "-qq", "-e", "trace=execve", "-o",
		fSettings / "trace", TEST_BIN_DIR "/Tailwright", "style:add", directory + "/holiday.jpg"},
		{"DISPLAY", "XDG_CONFIG_HOME=" + fSettings.Path(), "XDG_RUNTIME_DIR=" + fSettings.Path(),
			std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") + ":detect_leaks=0"});
	ASSERT_EQ(run.exitStatus, 0) << run.err;
	EXPECT_EQ(run.out, kNoType);
	std::set<std::string> started;
	std::istringstream trace(ReadFile(fSettings / "trace"));
	for (std::string line; std::getline(trace, line);) {
		size_t quote = line.find("execve(\"");
		if (quote != std::string::npos && line.ends_with("= 0")) {
			std::string program = line.substr(quote + 8);
			started.insert(std::filesystem::path(program.substr(0, program.find('"')))
				.filename());
		}
	}
	const std::set<std::string> ours = {"Tailwright", "mimeset", "mimeset-alone",
		"tailwright-detector"};
	EXPECT_TRUE(started.contains("mimeset")) << ReadFile(fSettings / "trace");
	for (const std::string& program : started)
		EXPECT_TRUE(ours.contains(program)) << program << " was started";
	EXPECT_TRUE(Exists(directory + "/holiday.png"));
}

// FLTK, X11 and their libraries take longer to load than a correction: only
// what may show a window loads them.
TEST_F(CommandLineTest, OnlyTheWindowLoadsTheDisplayLibrary)
{
	const std::vector<std::string> traced = {"DISPLAY", "LD_DEBUG=files",
		"XDG_CONFIG_HOME=" + fSettings.Path()};
	ProgramRun job = RunProgram({TEST_BIN_DIR "/Tailwright", "style:add", fFiles / "holiday.jpg"},
		traced);
	EXPECT_EQ(job.out, kNoType);
	EXPECT_EQ(fFiles.Names(), std::vector<std::string>{"holiday.png"});
	EXPECT_EQ(job.err.find("libtailwright-display"), std::string::npos) << job.err;
	EXPECT_EQ(job.err.find("libfltk"), std::string::npos) << job.err;

	// A runtime directory of its own: another test's window would take this
	// launch over.
	std::vector<std::string> alone = traced;
	alone.push_back("XDG_RUNTIME_DIR=" + fSettings.Path());
	ProgramRun window = RunProgram({TEST_BIN_DIR "/Tailwright"}, alone);
	EXPECT_NE(window.err.find("libtailwright-display"), std::string::npos) << window.err;
	EXPECT_NE(window.err.find("no X display"), std::string::npos) << window.err;
}

// An installation that lost its display library still corrects files, and
// its window says what is missing.
TEST_F(CommandLineTest, WithoutTheDisplayLibraryTheWindowSaysWhatIsMissing)
{
	ScratchDirectory prefix;
	CopyPrograms(prefix.Path(), {"Tailwright", "mimeset"});
	const std::vector<std::string> environment = {"DISPLAY=:0",
		"XDG_CONFIG_HOME=" + fSettings.Path(), "XDG_RUNTIME_DIR=" + fSettings.Path()};

	ProgramRun window = RunProgram({prefix / "bin/Tailwright"}, environment, 30);
	EXPECT_EQ(window.exitStatus, 0);
	EXPECT_EQ(window.err, "Tailwright: cannot load the display library: " + prefix.Path()
		+ "/bin/../" TEST_PRIVATE_DIR "/libtailwright-display.so: cannot open shared object file: "
		"No such file or directory\n"
		"Tailwright: no X display to open the window on (is DISPLAY set?).\n");

	ProgramRun job = RunProgram({prefix / "bin/Tailwright", "style:add", fFiles / "holiday.jpg"},
		environment, 30);
	EXPECT_EQ(job.out, kNoType);
	EXPECT_EQ(job.err, "");
	EXPECT_EQ(fFiles.Names(), std::vector<std::string>{"holiday.png"});
}

}  // namespace
