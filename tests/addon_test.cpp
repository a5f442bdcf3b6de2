// The add-on path end to end: addon-host loads the real add-on and calls
// its process_refs on a selection, as a file manager does; and the
// installed copy does the same from wherever it was installed.
#include "TestFiles.h"

#include <File.h>
#include <Message.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace testing_files;

namespace {

// Starts addon-host in child processes on scratch directories of misnamed files, then compares the
// printed text and the names left behind. AddonHost builds the command for a plain selection,
// while the folder tests call RunProgram themselves with --inside; both point XDG_CONFIG_HOME at
// fSettings, where SaveStyle puts a style before the run. ListTree and JournalRenames read back
// what the folder action did to the tree of MakeFolderTree. The last tests examine the add-on file
// and a copy installed under a scratch prefix. Expected outputs are built from the line below.
const std::string kNoType = "file.GetAttrInfo(BEOS:TYPE)B_ENTRY_NOT_FOUND \n";

class AddonTest : public ::testing::Test {
protected:
	// The words in before go ahead of the host's own path, so that another program can start the
	// host as a different user. The style 3 row further down counts on there being no display.
	ProgramRun AddonHost(const std::string& helpers, std::vector<std::string> files,
		std::vector<std::string> before = {})
	{
		std::vector<std::string> argv = before;
		argv.push_back(helpers + "/addon-host");
		argv.push_back(helpers + "/" TEST_ADDON_NAME);
		argv.insert(argv.end(), files.begin(), files.end());
		return RunProgram(argv, {"DISPLAY", "XDG_CONFIG_HOME=" + fSettings.Path()});
	}

	// Must run before the host starts, which finds the file through XDG_CONFIG_HOME. A failed
	// ASSERT leaves just this function, so the calling test carries on after it.
	void SaveStyle(int8 style)
	{
		BMessage settings;
		settings.AddPoint("winloc", BPoint(300, 200));
		settings.AddInt8("CorrectionStyle", style);
		// B_ERASE_FILE empties an existing file first, so a shorter message leaves no tail of an
		// older one behind.
		BFile file((fSettings / "Quenlow.Tailwright").c_str(),
			B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
		ASSERT_EQ(settings.Flatten(&file), B_OK);
	}

	ScratchDirectory fFiles;
	ScratchDirectory fSettings;
};

TEST_F(AddonTest, AFileThatCannotBeOpenedEndsTheJob)
{
	for (const char* leaf : {"a.jpg", "b.jpg", "c.jpg"})
		WriteFile(fFiles / leaf, PngBytes());
	// Mode 0444 still lets anybody read b.jpg, so the refusal expected below shows that the add-on
	// asks for write access as well.
	chmod((fFiles / "b.jpg").c_str(), 0444);
	// Root opens anything: be somebody who can't.
	Unprivileged nobody({TEST_ADDON_NAME, "addon-host", "mimeset"});
	if (!nobody.unavailable.empty())
		GTEST_SKIP() << nobody.unavailable;
	// Renaming needs write permission on the folder rather than on the file, and the folder
	// belongs to the user who runs the test.
	chmod(fFiles.Path().c_str(), 0777);
	chmod((fFiles / "a.jpg").c_str(), 0666);
	ProgramRun run = AddonHost(nobody.helpers,
		{fFiles / "a.jpg", fFiles / "b.jpg", fFiles / "c.jpg"}, nobody.before);
	EXPECT_EQ(run.out, kNoType + "file.SetTo(&ref)B_PERMISSION_DENIED \n");
	EXPECT_EQ(run.err, "");
	EXPECT_EQ(run.exitStatus, 0);
	EXPECT_EQ(fFiles.Names(), (std::vector<std::string>{"a.png", "b.jpg", "c.jpg"}));
}

TEST_F(AddonTest, TakesTheStyleFromTheSettingsFile)
{
	// The second column says whether a settings file exists at all. Without one the result is that
	// of style 1, photo.jpg; style 2 takes the extension off.
	const struct { int style; bool saved; const char* after; std::string printed; } table[] = {
		{0, false, "photo.jpg", kNoType},
		{2, true, "photo", kNoType},
		{1, true, "photo.jpg", kNoType},
		// Outside 0 to 3: each file is opened and read, nothing changes.
		{7, true, "photo.jpeg", kNoType},
		// "Ask" with no display to ask on: as if the menu closed unchosen.
		{3, true, "photo.jpeg", ""},
	};
	for (const auto& row : table) {
		ScratchDirectory directory;
		WriteFile(directory / "photo.jpeg", JpegBytes());
		// The rows share the settings directory, so the file of the row before has to go, or an
		// unsaved row would read it.
		unlink((fSettings / "Quenlow.Tailwright").c_str());
		if (row.saved)
			SaveStyle(row.style);
		ProgramRun run = AddonHost(TEST_HELPER_DIR, {directory / "photo.jpeg"});
		SCOPED_TRACE(row.style);
		EXPECT_EQ(run.out, row.printed);
		EXPECT_EQ(run.err, "");
		EXPECT_EQ(directory.Names(), std::vector<std::string>{row.after});
	}
}

// Every path below `folder`, relative to it and sorted; links not followed.
std::vector<std::string> ListTree(const std::string& folder)
{
	std::vector<std::string> paths;
	for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
		paths.push_back(entry.path().lexically_relative(folder).string());
	// The iterator gives entries in no particular order, so without sorting the comparisons would
	// depend on the file system.
	std::sort(paths.begin(), paths.end());
	return paths;
}

// Every rename of the journal at `state`, as "JOB OLD-LEAF NEW-LEAF".
std::vector<std::string> JournalRenames(const std::string& state)
{
	std::vector<std::string> renames;
	std::istringstream journal(ReadFile(state + "/tailwright/journal"));
	for (std::string line; std::getline(journal, line);) {
		std::vector<std::string> fields;
		std::istringstream record(line);
		for (std::string field; std::getline(record, field, '\t');)
			fields.push_back(field);
		// Records of another kind or length are skipped. A rename has the job number in field 1
		// and the old and new paths in fields 6 and 7, counted from 0.
		if (fields.size() == 8 && fields[0] == "rename") {
			// rfind gives the last slash, and one past it starts the leaf: /x/trip/scan becomes
			// scan. With no slash npos + 1 wraps to 0 and the whole field is kept.
			renames.push_back(fields[1] + " " + fields[6].substr(fields[6].rfind('/') + 1) + " "
				+ fields[7].substr(fields[7].rfind('/') + 1));
		}
	}
	return renames;
}

// What --inside finds below `folder`, made for each test: misnamed files at
// every level, and what the folder action leaves alone.
void MakeFolderTree(const ScratchDirectory& files)
{
	for (const char* folder : {"trip", "trip/day 1", "trip/day 1/evening", "trip/.cache", "outside"})
		mkdir((files / folder).c_str(), 0755);
	WriteFile(files / "trip/holiday.jpg", PngBytes());
	WriteFile(files / "trip/day 1/scan", PdfBytes());
	WriteFile(files / "trip/day 1/evening/photo.jpeg", JpegBytes());
	WriteFile(files / "trip/.hidden.jpeg", JpegBytes());
	WriteFile(files / "trip/.cache/thumb.jpeg", JpegBytes());
	WriteFile(files / "outside/linked.jpeg", JpegBytes());
	WriteFile(files / "outside/below.jpeg", JpegBytes());
	// A relative target is resolved from the folder holding the link. The files in outside are
	// misnamed too, so a walk that followed either link would rename them and be noticed.
	symlink("../outside/linked.jpeg", (files / "trip/link.jpeg").c_str());
	symlink("../outside", (files / "trip/elsewhere").c_str());
	// A pipe with no writer: a run that tried to read its content could wait without end.
	mkfifo((files / "trip/pipe.jpeg").c_str(), 0644);
}

TEST_F(AddonTest, TheFolderActionCorrectsEveryFileBelowTheFolderAsOneJob)
{
	MakeFolderTree(fFiles);
	// A fresh state directory starts with no journal, which is why the job is number 1 below.
	ScratchDirectory state;
	ProgramRun run = RunProgram({TEST_HELPER_DIR "/addon-host", "--inside",
		TEST_HELPER_DIR "/" TEST_ADDON_NAME, fFiles / "trip"},
		{"DISPLAY", "XDG_CONFIG_HOME=" + fSettings.Path(), "XDG_STATE_HOME=" + state.Path()});
	EXPECT_EQ(run.err, "");
	EXPECT_EQ(run.exitStatus, 0);
	EXPECT_EQ(ListTree(fFiles / "trip"), (std::vector<std::string>{".cache", ".cache/thumb.jpeg",
		".hidden.jpeg", "day 1", "day 1/evening", "day 1/evening/photo.jpg", "day 1/scan.pdf",
		"elsewhere", "holiday.png", "link.jpeg", "pipe.jpeg"}));
	EXPECT_EQ(ListTree(fFiles / "outside"), (std::vector<std::string>{"below.jpeg", "linked.jpeg"}));
	// One job, whose files come level by level, each folder's in name order.
	EXPECT_EQ(JournalRenames(state.Path()), (std::vector<std::string>{"1 holiday.jpg holiday.png",
		"1 scan scan.pdf", "1 photo.jpeg photo.jpg"}));
}

TEST_F(AddonTest, TheFolderActionLeavesOutWhatIsNoFolder)
{
	MakeFolderTree(fFiles);
	WriteFile(fFiles / "photo.jpeg", JpegBytes());
	ProgramRun run = RunProgram({TEST_HELPER_DIR "/addon-host", "--inside",
		TEST_HELPER_DIR "/" TEST_ADDON_NAME, fFiles / "trip/elsewhere", fFiles / "photo.jpeg",
		fFiles / "missing", fFiles / "trip"},
		{"DISPLAY", "XDG_CONFIG_HOME=" + fSettings.Path()});
	// The / operator binds tighter than +, so each path is joined before text is added. The three
	// lines follow the order of the arguments.
	EXPECT_EQ(run.err, "addon-host: cannot look inside " + fFiles / "trip/elsewhere"
		+ ": it is a symbolic link\n"
		"addon-host: cannot look inside " + fFiles / "photo.jpeg" + ": it is not a folder\n"
		"addon-host: cannot look inside " + fFiles / "missing" + ": it is not there\n");
	// The folder after them is corrected whole; the rest is as it was.
	EXPECT_TRUE(Exists(fFiles / "trip/holiday.png"));
	EXPECT_TRUE(Exists(fFiles / "trip/day 1/evening/photo.jpg"));
	EXPECT_TRUE(Exists(fFiles / "photo.jpeg"));
	EXPECT_EQ(ListTree(fFiles / "outside"), (std::vector<std::string>{"below.jpeg", "linked.jpeg"}));
}

TEST_F(AddonTest, AFolderThatCannotBeReadIsNamedAndTheRestIsCorrected)
{
	MakeFolderTree(fFiles);
	// The listing of the first folder below the top one fails.
	ProgramRun run = RunProgram({TEST_HELPER_DIR "/addon-host", "--inside",
		TEST_HELPER_DIR "/" TEST_ADDON_NAME, fFiles / "trip"},
		{"DISPLAY", "XDG_CONFIG_HOME=" + fSettings.Path(), "TAILWRIGHT_FAULTS=fdopendir=EACCES:1"});
	EXPECT_EQ(run.err, "addon-host: cannot look inside " + fFiles / "trip/day 1"
		+ ": permission denied\n");
	EXPECT_EQ(fFiles.Names(), (std::vector<std::string>{"outside", "trip"}));
	// holiday.jpg lies in the top folder, whose listing worked. What is under day 1 keeps its
	// name, since evening is reached through the folder that failed.
	EXPECT_TRUE(Exists(fFiles / "trip/holiday.png"));
	EXPECT_TRUE(Exists(fFiles / "trip/day 1/scan"));
	EXPECT_TRUE(Exists(fFiles / "trip/day 1/evening/photo.jpeg"));
}

TEST_F(AddonTest, ASelectionWithAFolderEndsAtTheFolderAsBefore)
{
	MakeFolderTree(fFiles);
	WriteFile(fFiles / "photo.jpeg", JpegBytes());
	WriteFile(fFiles / "scan", PdfBytes());
	ProgramRun run = AddonHost(TEST_HELPER_DIR,
		{fFiles / "photo.jpeg", fFiles / "trip", fFiles / "scan"});
	// The text stops after the call, with no error name and no line end, and scan, later in the
	// selection, keeps its name.
	EXPECT_EQ(run.out, kNoType + "file.SetTo(&ref)");
	EXPECT_EQ(fFiles.Names(), (std::vector<std::string>{"outside", "photo.jpg", "scan", "trip"}));
	EXPECT_TRUE(Exists(fFiles / "trip/holiday.jpg"));
}

// The add-on is a shared object whose one entry is process_refs; the
// program is an ordinary executable, which a loader refuses.
TEST(AddonFile, ExportsProcessRefsAloneAndTheProgramLoadsAsNoLibrary)
{
	// nm prints address, kind and name, and awk keeps the name. Comparing the whole output means
	// that one more exported symbol fails the test.
	EXPECT_EQ(RunShell("nm -D --defined-only '" TEST_HELPER_DIR "/" TEST_ADDON_NAME "'"
		" | awk '{ print $3 }'"), "process_refs\n");
	ProgramRun run = RunProgram({TEST_HELPER_DIR "/addon-host", TEST_BIN_DIR "/Tailwright"});
	EXPECT_EQ(run.exitStatus, 1);
	EXPECT_NE(run.err.find("cannot dynamically load position-independent executable"),
		std::string::npos) << run.err;
}

TEST(InstalledCopy, CorrectsFromTheCommandLineAndAsAnAddon)
{
	ScratchDirectory prefix;
	int status;
	RunShell("cmake --install '" TEST_BUILD_DIR "' --prefix '" + prefix.Path()
		+ "' >/dev/null 2>&1", &status);
	ASSERT_EQ(status, 0);
	const std::string helpers = prefix / TEST_PRIVATE_DIR;
	for (const std::string installed : {"bin/Tailwright", "bin/tailwright",
			TEST_PRIVATE_DIR "/mimeset", TEST_PRIVATE_DIR "/tailwright-detector",
			TEST_PRIVATE_DIR "/addon-host", TEST_PRIVATE_DIR "/" TEST_ADDON_NAME,
			"bin/tailwright-undo",
			TEST_PRIVATE_DIR "/libtailwright-platform.so", "share/applications/tailwright.desktop",
			"share/icons/hicolor/32x32/apps/tailwright.png",
			"share/icons/hicolor/scalable/apps/tailwright.svg",
			"share/nemo/actions/tailwright.nemo_action",
			"share/nemo/actions/tailwright-inside.nemo_action",
			"share/nautilus-python/extensions/tailwright.py",
			"share/file-manager/actions/tailwright.desktop",
			"share/file-manager/actions/tailwright-inside.desktop",
			"share/kio/servicemenus/tailwright.desktop",
			"share/kio/servicemenus/tailwright-inside.desktop", "share/man/man1/Tailwright.1.gz",
			"share/man/man1/tailwright.1.gz", "share/doc/tailwright/copyright"}) {
		EXPECT_TRUE(Exists(prefix / installed)) << installed;
	}
	EXPECT_NE(ReadFile(prefix / "share/nemo/actions/tailwright.nemo_action")
		.find(helpers + "/addon-host"), std::string::npos);
	// The helpers stay off PATH: nothing but the programs people run in bin/.
	EXPECT_FALSE(Exists(prefix / "bin/mimeset"));
	EXPECT_FALSE(Exists(prefix / "bin/addon-host"));

	ScratchDirectory files;
	WriteFile(files / "holiday.jpg", PngBytes());
	WriteFile(files / "invoice", PdfBytes());
	// PATH leaves out the prefix's bin, so the installed programs have to find their helpers by
	// themselves.
	ProgramRun run = RunProgram({prefix / "bin/tailwright", "style:add", files / "holiday.jpg"},
		{"DISPLAY", "PATH=/usr/bin:/bin"});
	EXPECT_EQ(run.out, kNoType);
	EXPECT_EQ(run.err, "");
	run = RunProgram({helpers + "/addon-host", helpers + "/" TEST_ADDON_NAME, files / "invoice"},
		{"DISPLAY", "PATH=/usr/bin:/bin"});
	EXPECT_EQ(run.out, kNoType);
	EXPECT_EQ(files.Names(), (std::vector<std::string>{"holiday.png", "invoice.pdf"}));

	// The menu entry names the installed program, as a launcher without the
	// prefix's bin on PATH needs it: run as "Open With" would run it.
	const std::string entry = ReadFile(prefix / "share/applications/tailwright.desktop");
	// The line ends on both sides pin the whole line: for a prefix /p it must read
	// Exec="/p/bin/Tailwright" --open-with %F, with nothing added.
	const std::string exec = "\nExec=\"" + prefix / "bin/Tailwright" + "\" --open-with %F\n";
	EXPECT_NE(entry.find(exec), std::string::npos) << entry;
	WriteFile(files / "photo.jpeg", JpegBytes());
	run = RunProgram({prefix / "bin/Tailwright", "--open-with", files / "photo.jpeg"},
		{"DISPLAY", "PATH=/usr/bin:/bin", "XDG_CONFIG_HOME=" + files.Path() + "/config"});
	EXPECT_EQ(run.out, kNoType);
	// The test did not make the config folder itself: it appears because XDG_CONFIG_HOME of the
	// last run pointed there.
	EXPECT_EQ(files.Names(), (std::vector<std::string>{"config", "holiday.png", "invoice.pdf",
		"photo.jpg"}));

	// The closing quote is part of the leaf, so the shell sees the path as one quoted word.
	std::string listing = RunShell("'" TEST_BIN_DIR "/rescomp' --list '" + prefix / "bin/Tailwright'");
	EXPECT_NE(listing.find("app version 1.0.0 final"), std::string::npos) << listing;
	EXPECT_NE(listing.find("Extension correcting drop-on-me app"), std::string::npos);
}

}  // namespace
