// Taking jobs back, with the real programs: every rename a job makes goes
// into the journal, and tailwright-undo puts a job's files back as far as
// they are still where the job left them, once.
#include "HeldJob.h"
#include "TestFiles.h"
#include "gui/Program.h"
#include "gui/XSession.h"

#include <JobReport.h>
#include <RenameJournal.h>

#include <gtest/gtest.h>

#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

using namespace testing_files;

namespace {

// The whole output is compared, so the space before the newline belongs to the text. The line
// comes once for each file a run corrects, and a run over three files is expected to print it
// three times.
const std::string kNoType = "file.GetAttrInfo(BEOS:TYPE)B_ENTRY_NOT_FOUND \n";
// Records() cuts off exactly this many bytes, and the tests that write a journal by hand put it
// first, so its tab and its newline have to be exact.
const std::string kHeader = "tailwright-journal\t1\n";
// The three bytes are the UTF-8 form of the arrow U+2192, with a space on either side.
const std::string kArrow = " \xE2\x86\x92 ";
// The name the file in hand bears while a job is held in the middle of its work. The expected
// directory lists put it first, since a dot sorts before the letters.
const std::string kTemp = ".Tailwright-TempFile";
// The job's number is part of the text, so this fits only a test whose held job is the first of a
// new journal.
const std::string kWaiting = "Job 1 is still running: waiting up to 10 s for it to end.\n";

// std::getline gives no piece after a final separator: "a\nb\n" makes two parts, so a journal that
// ends in a newline gives one part a record. Empty fields between two separators stay, and an
// empty text gives no parts at all.
std::vector<std::string> Split(const std::string& text, char separator)
{
	std::vector<std::string> parts;
	std::stringstream stream(text);
	std::string part;
	while (std::getline(stream, part, separator))
		parts.push_back(part);
	return parts;
}

// lstat describes a symbolic link itself rather than its target. The result is zeroed beforehand,
// so a path that is not there does not give stray values to compare.
struct stat StatOf(const std::string& path)
{
	struct stat status = {};
	lstat(path.c_str(), &status);
	return status;
}

// Builds the expected time in the time zone of the test process, so the programs have to run in
// the same zone for the texts to match. The text takes 19 characters, which fit the buffer with
// their terminator.
std::string LocalTime(long long seconds)
{
	time_t time = static_cast<time_t>(seconds);
	struct tm local;
	localtime_r(&time, &local);
	char text[32];
	strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &local);
	return text;
}

class UndoTest : public ::testing::Test {
protected:
	// A state and a settings directory of the test's own; no desktop.
	std::vector<std::string> Environment(const std::string& state = "") const
	{
		// An empty state means the fixture's own directory. Journal(), Records() and Undo() stay
		// with fState whatever is passed here, so they see nothing of a run that was given another
		// state.
		return {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
			"XDG_CONFIG_HOME=" + fSettings.Path(),
			"XDG_STATE_HOME=" + (state.empty() ? fState.Path() : state)};
	}

	// Each call is a job of its own with one file. Tests that need a job of several files go
	// through AddonHost() instead.
	ProgramRun Tailwright(const std::string& style, const std::string& file,
		const std::string& state = "")
	{
		return RunProgram({TEST_BIN_DIR "/Tailwright", style, file}, Environment(state));
	}

	// All the files go to one process and make one job with one number. The method builds its
	// arguments in locals and only reads the fixture, which lets a test call it from several
	// threads at once.
	ProgramRun AddonHost(const std::vector<std::string>& files)
	{
		std::vector<std::string> argv = {TEST_HELPER_DIR "/addon-host",
			TEST_HELPER_DIR "/" TEST_ADDON_NAME};
		argv.insert(argv.end(), files.begin(), files.end());
		return RunProgram(argv, Environment());
	}

	// Returns once the program has ended, with its output and its errors apart. Without arguments
	// the program picks the job itself; a test that has to act while it runs uses StartUndo().
	ProgramRun Undo(const std::vector<std::string>& arguments = {})
	{
		std::vector<std::string> argv = {TEST_BIN_DIR "/tailwright-undo"};
		argv.insert(argv.end(), arguments.begin(), arguments.end());
		return RunProgram(argv, Environment());
	}

	std::string JournalPath() const { return fState / "tailwright/journal"; }
	std::string Journal() const { return ReadFile(JournalPath()); }

	// The journal's records after its header, each split into its fields.
	std::vector<std::vector<std::string>> Records() const
	{
		// A failed EXPECT lets the function go on, whereas an ASSERT cannot stand in a function
		// that returns a value. substr throws for a text shorter than the header, so call this
		// only after a journal has been written.
		std::string journal = Journal();
		EXPECT_EQ(journal.compare(0, kHeader.size(), kHeader), 0) << journal;
		std::vector<std::vector<std::string>> records;
		// Tabs and line breaks within names are escaped in the journal, so both splits fall on
		// true separators. The fields come back still escaped.
		for (const std::string& line : Split(journal.substr(kHeader.size()), '\n'))
			records.push_back(Split(line, '\t'));
		return records;
	}

	// The rename records alone.
	std::vector<std::vector<std::string>> Renames() const
	{
		std::vector<std::vector<std::string>> renames = Records();
		// A blank line would split into no fields, so record[0] relies on a journal without blank
		// lines.
		std::erase_if(renames, [](const auto& record) { return record[0] != "rename"; });
		return renames;
	}

	// tailwright-undo while the test acts, everything it says in one file.
	std::unique_ptr<window_testing::Program> StartUndo(
		const std::vector<std::string>& moreEnvironment = {})
	{
		std::vector<std::string> environment = Environment();
		environment.insert(environment.end(), moreEnvironment.begin(), moreEnvironment.end());
		// The output file exists and is empty before the program starts, so a test that polls it
		// cannot read the absence of the file as an answer.
		WriteFile(fOutput / "undo", "");
		// The shell gets the program's path as $0 and joins the two streams in one file, which
		// keeps their order. Because of exec the program takes the shell's place, so what the test
		// watches is tailwright-undo itself and not a shell around it.
		return std::make_unique<window_testing::Program>(std::vector<std::string>{"/bin/sh",
			"-c", "exec \"$0\" 2>&1", TEST_BIN_DIR "/tailwright-undo"}, environment,
			fOutput / "undo");
	}

	// The kinds of the journal's records, in their order.
	std::vector<std::string> Kinds() const
	{
		std::vector<std::string> kinds;
		for (const auto& record : Records())
			kinds.push_back(record[0]);
		return kinds;
	}

	// The test framework makes a new fixture object for each test, so every test starts with an
	// empty state and its first job is number 1. The files have a directory apart from state,
	// settings and output, so that fFiles.Names() can be compared as a whole.
	ScratchDirectory fFiles;
	ScratchDirectory fSettings;
	ScratchDirectory fState;
	ScratchDirectory fOutput;
};

// The seconds of the clock the journal reads: time() reads a coarser one,
// which may still say the second before just after it has turned.
static long long Now()
{
	// The cast drops the fraction: 1700000000.9 becomes 1700000000. Journal times are whole
	// seconds of the same clock, so a value taken before a job and one taken after it enclose the
	// job's times.
	return std::chrono::duration_cast<std::chrono::seconds>(
		std::chrono::system_clock::now().time_since_epoch()).count();
}

TEST_F(UndoTest, AJobIsRecordedAndTakenBack)
{
	WriteFile(fFiles / "photo.jpeg", JpegBytes());
	// A rename keeps the inode. Finding the same number after the undo shows that the file itself
	// went back and no copy took its place.
	const struct stat before = StatOf(fFiles / "photo.jpeg");
	const long long start = Now();
	ProgramRun run = Tailwright("style:add", fFiles / "photo.jpeg");
	const long long end = Now();
	EXPECT_EQ(run.out, kNoType);
	EXPECT_EQ(run.err, "");
	ASSERT_EQ(fFiles.Names(), std::vector<std::string>{"photo.jpg"});

	// Its start, its rename and its end.
	auto records = Records();
	ASSERT_EQ(records.size(), 3u);
	// The start's time is checked against the rename's own field, so the two records have to bear
	// the same second.
	EXPECT_EQ(records[0], (std::vector<std::string>{"started", "1", records[1][2]}));
	EXPECT_EQ(records[2][0], "ended");
	EXPECT_EQ(records[2][1], "1");
	EXPECT_GE(std::stoll(records[2][2]), std::stoll(records[1][2]));
	const std::vector<std::string> rename = records[1];
	// The fields in order are the kind, the job, the time, the device, the inode, the birth time,
	// the old path and the new path. Other tests read the job from index 1 and the old path from
	// index 6.
	ASSERT_EQ(rename.size(), 8u);
	EXPECT_EQ(rename[0], "rename");
	EXPECT_EQ(rename[1], "1");
	EXPECT_GE(std::stoll(rename[2]), start);
	EXPECT_LE(std::stoll(rename[2]), end);
	EXPECT_EQ(rename[3], std::to_string(before.st_dev));
	EXPECT_EQ(rename[4], std::to_string(before.st_ino));
	EXPECT_NE(rename[5], "0") << "ext4 keeps birth times";
	EXPECT_EQ(rename[6], fFiles / "photo.jpeg");
	EXPECT_EQ(rename[7], fFiles / "photo.jpg");

	ProgramRun list = Undo({"--list"});
	EXPECT_EQ(list.exitStatus, 0);
	// The job's number is right-aligned in five columns and the count of files in its own column,
	// so the spaces here are part of what is tested.
	EXPECT_EQ(list.out, "  Job  When                 Files  Renamed\n"
		"    1  " + LocalTime(std::stoll(rename[2])) + "      1  photo.jpeg" + kArrow
		+ "photo.jpg\n");

	ProgramRun undo = Undo();
	EXPECT_EQ(undo.exitStatus, 0) << undo.err;
	EXPECT_EQ(undo.out, "Took back job 1 of " + LocalTime(std::stoll(rename[2]))
		+ ": 1 file put back.\n  photo.jpg" + kArrow + "photo.jpeg\n");
	EXPECT_EQ(undo.err, "");
	EXPECT_EQ(fFiles.Names(), std::vector<std::string>{"photo.jpeg"});
	EXPECT_EQ(StatOf(fFiles / "photo.jpeg").st_ino, before.st_ino);
	records = Records();
	// Taking a job back adds a fourth record and leaves the three before it in place. The mark is
	// what later runs go by.
	ASSERT_EQ(records.size(), 4u);
	EXPECT_EQ(records[3][0], "undone");
	EXPECT_EQ(records[3][1], "1");
}

TEST_F(UndoTest, AJobOfManyFilesGoesBackWhole)
{
	// The content decides the new name: the PNG named a.jpg becomes a.png, the PDF without an
	// extension gains one, and the JPEG only changes to the preferred spelling.
	WriteFile(fFiles / "a.jpg", PngBytes());
	WriteFile(fFiles / "b", PdfBytes());
	WriteFile(fFiles / "c.jpeg", JpegBytes());
	ProgramRun run = AddonHost({fFiles / "a.jpg", fFiles / "b", fFiles / "c.jpeg"});
	EXPECT_EQ(run.out, kNoType + kNoType + kNoType);
	ASSERT_EQ(fFiles.Names(), (std::vector<std::string>{"a.png", "b.pdf", "c.jpg"}));
	auto records = Records();
	// One start, three renames and one end make five records.
	ASSERT_EQ(records.size(), 5u);
	for (const auto& record : records)
		EXPECT_EQ(record[1], "1") << "one job";
	EXPECT_EQ(Renames().size(), 3u);

	ProgramRun undo = Undo({"1"});
	EXPECT_EQ(undo.exitStatus, 0);
	// The newest rename first.
	EXPECT_NE(undo.out.find(": 3 files put back.\n  c.jpg" + kArrow + "c.jpeg\n  b.pdf" + kArrow
		+ "b\n  a.png" + kArrow + "a.jpg\n"), std::string::npos) << undo.out;
	EXPECT_EQ(fFiles.Names(), (std::vector<std::string>{"a.jpg", "b", "c.jpeg"}));
}

TEST_F(UndoTest, FilesMovedOrReplacedAfterwardsAreLeftWhereTheyAre)
{
	WriteFile(fFiles / "a.jpg", PngBytes());
	WriteFile(fFiles / "b", PdfBytes());
	WriteFile(fFiles / "c.jpg", PngBytes());
	AddonHost({fFiles / "a.jpg", fFiles / "b", fFiles / "c.jpg"});
	ASSERT_EQ(fFiles.Names(), (std::vector<std::string>{"a.png", "b.pdf", "c.png"}));
	ScratchDirectory elsewhere;
	// rename() works only within one file system, so both scratch directories have to lie on the
	// same one; otherwise the test stops here.
	ASSERT_EQ(rename((fFiles / "a.png").c_str(), (elsewhere / "a.png").c_str()), 0);
	// The file is deleted and written anew rather than overwritten, so that the path leads to
	// another file. The file system may hand the freed inode number out again, so the number alone
	// need not tell the two apart.
	ASSERT_EQ(unlink((fFiles / "b.pdf").c_str()), 0);
	WriteFile(fFiles / "b.pdf", "somebody else's");

	ProgramRun undo = Undo();
	// One file that cannot go back is enough for status 1, yet it does not stop the rest: c.png
	// still gets its old name.
	EXPECT_EQ(undo.exitStatus, 1);
	EXPECT_NE(undo.out.find(": 1 of 3 files put back.\n"), std::string::npos) << undo.out;
	EXPECT_NE(undo.out.find("  c.png" + kArrow + "c.jpg\n"), std::string::npos) << undo.out;
	EXPECT_NE(undo.out.find("  Not put back: " + fFiles / "b.pdf"
		+ " is another file now, which stays as it is\n"), std::string::npos) << undo.out;
	EXPECT_NE(undo.out.find("  Not put back: " + fFiles / "a.png"
		+ " is no longer there: it was moved or deleted\n"), std::string::npos) << undo.out;
	EXPECT_EQ(fFiles.Names(), (std::vector<std::string>{"b.pdf", "c.jpg"}));
	EXPECT_EQ(ReadFile(fFiles / "b.pdf"), "somebody else's");
	EXPECT_EQ(ReadFile(elsewhere / "a.png"), PngBytes());
}

TEST_F(UndoTest, AnOldNameTakenSinceIsNotReplaced)
{
	WriteFile(fFiles / "photo.jpeg", JpegBytes());
	Tailwright("style:add", fFiles / "photo.jpeg");
	WriteFile(fFiles / "photo.jpeg", "a new photo.jpeg");
	ProgramRun undo = Undo();
	EXPECT_EQ(undo.exitStatus, 1);
	EXPECT_NE(undo.out.find("  Not put back: " + fFiles / "photo.jpg"
		+ ": a file named photo.jpeg is already there\n"), std::string::npos) << undo.out;
	// Both contents are checked, since a rename over the new file would leave one of the two lost
	// without any error.
	EXPECT_EQ(ReadFile(fFiles / "photo.jpeg"), "a new photo.jpeg");
	EXPECT_EQ(ReadFile(fFiles / "photo.jpg"), JpegBytes());
}

TEST_F(UndoTest, ASecondUndoOfAJobIsRefused)
{
	WriteFile(fFiles / "photo.jpeg", JpegBytes());
	Tailwright("style:add", fFiles / "photo.jpeg");
	ASSERT_EQ(Undo().exitStatus, 0);
	// Renamed again by hand: a second undo would take that back too.
	ASSERT_EQ(rename((fFiles / "photo.jpeg").c_str(), (fFiles / "photo.jpg").c_str()), 0);
	// The same refusal is asked for by number and by default. The first text ends before the time
	// of day, which the test cannot know, so only the start of the message is compared.
	const struct { std::vector<std::string> arguments; std::string refusal; } table[] = {
		{{"1"}, "Job 1 was taken back already, at "},
		{{}, "Every job in the journal was taken back already.\n"},
	};
	for (const auto& row : table) {
		ProgramRun again = Undo(row.arguments);
		EXPECT_EQ(again.exitStatus, 1);
		EXPECT_EQ(again.out, "");
		// rfind with position 0 can match only at the very start, which makes it a test for a
		// prefix; 0 is the match and npos the failure.
		EXPECT_EQ(again.err.rfind(row.refusal, 0), 0u) << again.err;
		EXPECT_EQ(fFiles.Names(), std::vector<std::string>{"photo.jpg"});
	}
	EXPECT_NE(Undo({"--list"}).out.find(" (taken back)\n"), std::string::npos);
}

// Undo after undo goes back job by job, as an editor's does.
TEST_F(UndoTest, EachUndoTakesBackTheNewestJobNotTakenBackYet)
{
	for (const char* leaf : {"a.jpeg", "b.jpeg", "c.jpeg"}) {
		WriteFile(fFiles / leaf, JpegBytes());
		Tailwright("style:add", fFiles / leaf);
	}
	ASSERT_EQ(fFiles.Names(), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
	// Job 2 is taken back out of turn. The two undos that follow must then choose 3 and, passing
	// over 2, job 1.
	ASSERT_EQ(Undo({"2"}).exitStatus, 0);
	const struct { const char* job; std::vector<std::string> names; } table[] = {
		{"3", {"a.jpg", "b.jpeg", "c.jpeg"}},
		{"1", {"a.jpeg", "b.jpeg", "c.jpeg"}},
	};
	for (const auto& row : table) {
		ProgramRun undo = Undo();
		EXPECT_EQ(undo.exitStatus, 0) << undo.err;
		EXPECT_EQ(undo.out.rfind(std::string("Took back job ") + row.job + " of ", 0), 0u)
			<< undo.out;
		EXPECT_EQ(fFiles.Names(), row.names);
	}
	ProgramRun none = Undo();
	EXPECT_EQ(none.exitStatus, 1);
	EXPECT_EQ(none.err, "Every job in the journal was taken back already.\n");
	// Each marked in the listing, newest first.
	std::vector<std::string> listed = Split(Undo({"--list"}).out, '\n');
	ASSERT_EQ(listed.size(), 4u);
	// Entry 0 is the heading. Entry 1 is then job 3 and entry 3 is job 1, which is what 4 - line
	// gives.
	for (size_t line = 1; line < listed.size(); line++) {
		EXPECT_EQ(listed[line].rfind("    " + std::to_string(4 - line) + "  ", 0), 0u)
			<< listed[line];
		// The mark is 13 characters long with its leading space, so this compares the end of the
		// line exactly.
		EXPECT_EQ(listed[line].substr(listed[line].size() - 13), " (taken back)") << listed[line];
	}
}

TEST_F(UndoTest, AnyJobByItsNumberAndTheLastByDefault)
{
	WriteFile(fFiles / "a.jpeg", JpegBytes());
	WriteFile(fFiles / "b.jpeg", JpegBytes());
	Tailwright("style:add", fFiles / "a.jpeg");
	// This style takes the extension off, so the second job turns b.jpeg into b. With job 1 taken
	// back by number, the undo without arguments has job 2 left to choose.
	Tailwright("style:remove", fFiles / "b.jpeg");
	ASSERT_EQ(fFiles.Names(), (std::vector<std::string>{"a.jpg", "b"}));
	EXPECT_EQ(Undo({"1"}).exitStatus, 0);
	EXPECT_EQ(fFiles.Names(), (std::vector<std::string>{"a.jpeg", "b"}));
	EXPECT_EQ(Undo().exitStatus, 0);
	EXPECT_EQ(fFiles.Names(), (std::vector<std::string>{"a.jpeg", "b.jpeg"}));
	ProgramRun missing = Undo({"7"});
	EXPECT_EQ(missing.exitStatus, 1);
	EXPECT_EQ(missing.err, "The journal holds no job 7.\n");
	// Arguments that are no job number at all end with status 2 and the usage text, while a
	// well-formed number the journal lacks, such as 7, ends with status 1. "1x" makes sure that
	// digits followed by something else do not pass as job 1.
	for (const char* wrong : {"0", "--bogus", "1x"}) {
		ProgramRun refused = Undo({wrong});
		EXPECT_EQ(refused.exitStatus, 2) << wrong;
		EXPECT_EQ(refused.err.rfind("Usage: tailwright-undo", 0), 0u) << wrong;
	}
}

TEST_F(UndoTest, NamesWithTabsLineBreaksAndBackslashesGoBack)
{
	const std::string name = "a\tb\\c\nd.jpeg";
	WriteFile(fFiles / name, JpegBytes());
	Tailwright("style:add", fFiles / name);
	ASSERT_EQ(fFiles.Names(), std::vector<std::string>{"a\tb\\c\nd.jpg"});
	// The name's tab, backslash and newline each stand in the journal as two characters. The last
	// tab in the pattern is a real one, the separator after the old path.
	EXPECT_NE(Journal().find("/a\\tb\\\\c\\nd.jpeg\t"), std::string::npos) << Journal();
	// The header, the job's start, its rename and its end: one line a record.
	EXPECT_EQ(Split(Journal(), '\n').size(), 4u) << Journal();
	EXPECT_EQ(Undo().exitStatus, 0);
	EXPECT_EQ(fFiles.Names(), std::vector<std::string>{name});
}

TEST_F(UndoTest, AFullJournalDropsItsOldestJobs)
{
	// Jobs of five renames each, then one of a single rename that fills the
	// journal up to a few bytes under its limit.
	std::string journal = kHeader;
	// starts[n - 1] is the offset of job n's first record. The comparisons after the trim use it
	// to cut the expected text out of the original journal.
	std::vector<size_t> starts;
	int64 job = 0;
	// The job is captured by reference, so each line bears the number current at the call. One
	// more character of padding makes the line exactly one byte longer, which the exact filling
	// below depends on.
	auto line = [&job](int file, size_t padding) {
		return "rename\t" + std::to_string(job) + "\t1700000000\t1\t" + std::to_string(file)
			+ "\t0\t/nowhere/" + std::string(padding, 'x') + ".jpeg\t/nowhere/a.jpg\n";
	};
	// The length is measured before the job's number goes up. A number that gains a digit makes
	// five lines five bytes longer, which the reserve of 1000 bytes covers, and enough is left for
	// the last single line.
	while (journal.size() + 5 * line(0, 300).size() < RenameJournal::kLimit - 1000) {
		starts.push_back(journal.size());
		job++;
		for (int file = 0; file < 5; file++)
			journal += line(file, 300);
	}
	starts.push_back(journal.size());
	job++;
	// The length of a line without padding is taken off what is left, and the rest becomes
	// padding. The journal thus ends exactly ten bytes under the limit, and the next job's records
	// must go past it.
	journal += line(0, RenameJournal::kLimit - 10 - journal.size() - line(0, 0).size());
	ASSERT_EQ(static_cast<off_t>(journal.size()), RenameJournal::kLimit - 10);
	const int64 oldJobs = job;
	mkdir((fState / "tailwright").c_str(), 0700);
	WriteFile(JournalPath(), journal);

	WriteFile(fFiles / "photo.jpeg", JpegBytes());
	ProgramRun run = Tailwright("style:add", fFiles / "photo.jpeg");
	EXPECT_EQ(run.out, kNoType);
	// Trimmed at the rename; the job's end came after.
	const std::string ended = "ended\t" + std::to_string(oldJobs + 1) + "\t";
	const std::string journalAfter = Journal();
	// Everything from the end record on is cut away, keeping the newline before it, because the
	// bound holds at the time of the trim and the end was appended later.
	const size_t end = journalAfter.rfind("\n" + ended);
	ASSERT_NE(end, std::string::npos) << journalAfter.substr(journalAfter.size() - 200);
	const std::string trimmed = journalAfter.substr(0, end + 1);
	EXPECT_LE(static_cast<off_t>(trimmed.size()), RenameJournal::kKept);
	// The newest jobs whole, as they were, then the new one; one job more
	// would not have fitted.
	ASSERT_EQ(trimmed.compare(0, kHeader.size(), kHeader), 0);
	const int64 firstKept = std::stoll(Split(trimmed.substr(kHeader.size()), '\t')[1]);
	// Above 1 means that at least one job went. It also keeps the index firstKept - 2 below within
	// the list.
	ASSERT_GT(firstKept, 1);
	ASSERT_LE(firstKept, oldJobs);
	const std::string kept = kHeader + journal.substr(starts[firstKept - 1]);
	ASSERT_EQ(trimmed.compare(0, kept.size(), kept), 0);
	// The distance between two starts is the size of the newest job that was dropped. If the
	// trimmed text plus that size still kept within the bound, the trim would have dropped one job
	// too many.
	const size_t droppedLast = starts[firstKept - 1] - starts[firstKept - 2];
	EXPECT_GT(static_cast<off_t>(trimmed.size() + droppedLast), RenameJournal::kKept);
	const std::string added = trimmed.substr(kept.size());
	const std::vector<std::string> lines = Split(added, '\n');
	ASSERT_EQ(lines.size(), 2u) << added;
	EXPECT_EQ(lines[0].rfind("started\t" + std::to_string(oldJobs + 1) + "\t", 0), 0u) << added;
	EXPECT_EQ(lines[1].rfind("rename\t" + std::to_string(oldJobs + 1) + "\t", 0), 0u) << added;
	EXPECT_FALSE(Exists(fState / "tailwright/journal.new"));
	EXPECT_EQ(Undo().exitStatus, 0);
	EXPECT_EQ(fFiles.Names(), std::vector<std::string>{"photo.jpeg"});
}

TEST_F(UndoTest, JobsAtOnceGetNumbersOfTheirOwn)
{
	constexpr int kJobs = 8;
	constexpr int kFiles = 5;
	std::vector<std::unique_ptr<ScratchDirectory>> directories;
	// Each job gets a directory of its own, so the directory in a rename record tells which
	// process wrote it, independently of the job's number.
	for (int i = 0; i < kJobs; i++) {
		directories.push_back(std::make_unique<ScratchDirectory>());
		for (int file = 0; file < kFiles; file++)
			WriteFile(*directories.back() / (std::to_string(file) + ".jpeg"), JpegBytes());
	}
	std::vector<std::thread> jobs;
	for (int i = 0; i < kJobs; i++) {
		std::vector<std::string> files;
		for (int file = 0; file < kFiles; file++)
			files.push_back(*directories[i] / (std::to_string(file) + ".jpeg"));
		// The list is captured by value, because the loop's own vector is gone before the thread
		// need have read it.
		jobs.emplace_back([this, files] { AddonHost(files); });
	}
	for (std::thread& job : jobs)
		job.join();

	std::map<std::string, std::set<std::string>> directoriesOfJob;
	auto records = Renames();
	ASSERT_EQ(records.size(), static_cast<size_t>(kJobs * kFiles));
	for (const auto& record : records) {
		ASSERT_EQ(record.size(), 8u);
		directoriesOfJob[record[1]].insert(record[6].substr(0, record[6].rfind('/')));
	}
	// Eight numbers for eight jobs, each from 1 to 8 with exactly one directory: a number used
	// twice would show two directories, and a skipped one would show none, as the lookup then
	// makes an empty set.
	ASSERT_EQ(directoriesOfJob.size(), static_cast<size_t>(kJobs));
	for (int job = 1; job <= kJobs; job++)
		EXPECT_EQ(directoriesOfJob[std::to_string(job)].size(), 1u) << "job " << job;
}

// The journal is its own record: a job's number follows the newest at its
// end, whatever stands beside it or has damaged it, and an undo takes back
// the job that ran last.
TEST_F(UndoTest, NumbersComeFromTheJournalsOwnEnd)
{
	// The number is passed as text so that a row can hold numbers no int64 can, such as
	// 9223372036854775808, one past the largest.
	auto rename = [](const std::string& job, int file) {
		return "rename\t" + job + "\t1700000000\t1\t" + std::to_string(file)
			+ "\t0\t/nowhere/" + std::to_string(file) + ".jpeg\t/nowhere/" + std::to_string(file)
			+ ".jpg\n";
	};
	// The cache column is written to a file beside the journal and must not matter: a stale 1
	// there still gives 4 after job 3. For 105490 followed by 3 the next is 105491, so the larger
	// number counts and not the last one. Where the numbers are beyond a job's range they are
	// passed over, and 7 leads to 8.
	const struct { const char* what; std::string journal; const char* cache; const char* number; }
	table[] = {
		{"an empty journal", "", nullptr, "1"},
		{"a stale record beside it", rename("1", 1) + rename("2", 2) + rename("3", 3), "1\n", "4"},
		{"jobs out of order", rename("105490", 1) + rename("3", 2), "3\n", "105491"},
		{"jobs of the newer form", "started\t12\t1700000000\n" + rename("12", 1)
			+ "ended\t12\t1700000001\n", nullptr, "13"},
		{"numbers past any job's, and a torn end", rename("7", 1)
			+ rename("99999999999999999999", 2) + rename("9223372036854775808", 3)
			+ rename("9223372036854775807", 4) + "rename\t-5\t1\t1\t1\t0\t/a/b\t/a/c\n"
			+ "undone\t7", nullptr, "8"},
		{"the last number", rename("999999999999999999", 1), nullptr, "1"},
	};
	for (const auto& row : table) {
		SCOPED_TRACE(row.what);
		// Each row starts without any state directory, or the journal and the file beside it from
		// the row before would decide the number.
		std::filesystem::remove_all(fState / "tailwright");
		mkdir((fState / "tailwright").c_str(), 0700);
		if (!row.journal.empty())
			WriteFile(JournalPath(), kHeader + row.journal);
		if (row.cache != nullptr)
			WriteFile(fState / "tailwright/journal.last-job", row.cache);
		WriteFile(fFiles / "photo.jpeg", JpegBytes());
		ProgramRun run = Tailwright("style:add", fFiles / "photo.jpeg");
		EXPECT_EQ(run.out, kNoType);
		ASSERT_EQ(fFiles.Names(), std::vector<std::string>{"photo.jpg"});
		// Each record on a line of its own, after a torn end too.
		const std::string journal = Journal();
		// The newline before the record matters in the row with the torn end: were the new record
		// put straight after "undone\t7", the two would share a line and this search would find
		// nothing.
		EXPECT_NE(journal.find("\nstarted\t" + std::string(row.number) + "\t"), std::string::npos)
			<< journal;
		EXPECT_NE(journal.find("\nrename\t" + std::string(row.number) + "\t"), std::string::npos)
			<< journal;
		ProgramRun undo = Undo();
		EXPECT_EQ(undo.exitStatus, 0) << undo.err;
		// In the last row the new job is 1 while the older record bears a far larger number. The
		// undo must go by the place in the journal to find the job that ran last.
		EXPECT_EQ(undo.out.rfind("Took back job " + std::string(row.number) + " of ", 0), 0u)
			<< undo.out;
		EXPECT_EQ(fFiles.Names(), std::vector<std::string>{"photo.jpeg"});
		std::filesystem::remove(fFiles / "photo.jpeg");
	}
}

// An undo of a job that still runs waits for its end, saying so, and then
// takes back everything the job renamed: the job gains no rename after it.
TEST_F(UndoTest, UndoWaitsForARunningJobToEnd)
{
	std::vector<std::string> files;
	for (const char* leaf : {"a.jpeg", "b.jpeg", "c.jpeg"}) {
		WriteFile(fFiles / leaf, JpegBytes());
		files.push_back(fFiles / leaf);
	}
	HeldJob job(files, 1, Environment());
	ASSERT_TRUE(job.WaitUntilHeld());
	// The job is caught halfway: the first file is done, the second stands under its temporary
	// name and the third has not been touched.
	const std::vector<std::string> held = {kTemp, "a.jpg", "c.jpeg"};
	ASSERT_EQ(fFiles.Names(), held);

	auto undo = StartUndo();
	// The wait also ends when the program does, so an undo that fails to wait for the job is seen
	// at once and not only after a timeout.
	EXPECT_TRUE(xsession::wait_until([&] { return !undo->Out().empty() || !undo->Running(); }));
	EXPECT_EQ(undo->Out(), kWaiting);
	EXPECT_TRUE(undo->Running());
	EXPECT_EQ(fFiles.Names(), held);

	// The job has to be let go before the undo's status is asked for, since the undo goes on only
	// when the job has ended.
	EXPECT_EQ(job.Finish(), 0);
	EXPECT_EQ(undo->ExitStatus(), 0) << undo->Out();
	EXPECT_NE(undo->Out().find(": 3 files put back.\n"), std::string::npos) << undo->Out();
	EXPECT_EQ(fFiles.Names(), (std::vector<std::string>{"a.jpeg", "b.jpeg", "c.jpeg"}));
	// The mark stands after the end record. Had the undo marked the job before its end, renames
	// could follow the mark and never be taken back.
	EXPECT_EQ(Kinds(), (std::vector<std::string>{"started", "rename", "rename", "rename", "ended",
		"undone"}));
}

TEST_F(UndoTest, AJobThatRunsOnIsNotTakenBack)
{
	WriteFile(fFiles / "a.jpeg", JpegBytes());
	WriteFile(fFiles / "b.jpeg", JpegBytes());
	HeldJob job({fFiles / "a.jpeg", fFiles / "b.jpeg"}, 1, Environment());
	ASSERT_TRUE(job.WaitUntilHeld());
	// The job stays held for the whole of this call, so the undo uses up its full wait and the
	// test takes about that long.
	ProgramRun undo = Undo();
	EXPECT_EQ(undo.exitStatus, 1);
	EXPECT_EQ(undo.out, "");
	EXPECT_EQ(undo.err, kWaiting + "Job 1 is still running: nothing was taken back.\n");
	EXPECT_EQ(fFiles.Names(), (std::vector<std::string>{kTemp, "a.jpg"}));

	EXPECT_EQ(job.Finish(), 0);
	// The refused undo must not have marked the job: if it had, this one would be refused as well.
	EXPECT_EQ(Undo().exitStatus, 0);
	EXPECT_EQ(fFiles.Names(), (std::vector<std::string>{"a.jpeg", "b.jpeg"}));
}

// A job cut short never records its end; its process's end says it ended.
TEST_F(UndoTest, AJobCutShortIsTakenBackAtOnce)
{
	WriteFile(fFiles / "a.jpeg", JpegBytes());
	WriteFile(fFiles / "b.jpeg", JpegBytes());
	HeldJob job({fFiles / "a.jpeg", fFiles / "b.jpeg"}, 1, Environment());
	ASSERT_TRUE(job.WaitUntilHeld());
	job.Kill();
	ProgramRun undo = Undo();
	EXPECT_EQ(undo.exitStatus, 0) << undo.err;
	// The notice about waiting goes to the error stream, so an empty one shows that the undo did
	// not wait for a job whose process is gone.
	EXPECT_EQ(undo.err, "");
	// Only a.jpg had its new name when the job was killed, so one file counts, and the held one is
	// neither put back nor reported.
	EXPECT_NE(undo.out.find(": 1 file put back.\n"), std::string::npos) << undo.out;
	// The file the job held goes back with the next correction there.
	EXPECT_EQ(fFiles.Names(), (std::vector<std::string>{kTemp, "a.jpeg"}));
}

// While its files go back the undo leaves the journal to the jobs that run
// meanwhile: they record their renames at once.
TEST_F(UndoTest, JobsRecordTheirRenamesWhileAnUndoRuns)
{
	WriteFile(fFiles / "photo.jpeg", JpegBytes());
	Tailwright("style:add", fFiles / "photo.jpeg");
	// Without RENAME_NOREPLACE a rename takes the directory's lock, which a
	// correction there holds: the undo's first rename waits for it.
	int directory = open(fFiles.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	// The lock has to be held before the undo starts, or the undo could finish before the test
	// looks at it.
	ASSERT_EQ(flock(directory, LOCK_EX), 0);
	// The setting makes renameat2 fail with EINVAL in the undo alone, which sends it the way that
	// needs the directory's lock.
	auto undo = StartUndo({"TAILWRIGHT_FAULTS=renameat2=EINVAL*"});
	// The undo is recorded first.
	ASSERT_TRUE(xsession::wait_until([&] {
		// The newline and the tabs around the number make this match a whole record of job 1 and
		// nothing longer. An undo that ends early also stops the wait, and the check after it then
		// fails.
		return Journal().find("\nundone\t1\t") != std::string::npos || !undo->Running();
	}));
	ASSERT_TRUE(undo->Running()) << undo->Out();

	ScratchDirectory other;
	// The second job works in another directory, so the lock held on the first cannot delay it. If
	// it hangs, it is the journal that it waits for.
	WriteFile(other / "scan", PdfBytes());
	EXPECT_EQ(Tailwright("style:add", other / "scan").out, kNoType);
	EXPECT_NE(Journal().find("\t" + other / "scan.pdf\n"), std::string::npos) << Journal();
	EXPECT_TRUE(undo->Running()) << "the undo still waits for the directory";

	flock(directory, LOCK_UN);
	close(directory);
	EXPECT_EQ(undo->ExitStatus(), 0) << undo->Out();
	EXPECT_EQ(fFiles.Names(), std::vector<std::string>{"photo.jpeg"});
}

// A journal whose newest jobs bear the lowest numbers (restored, edited) is
// trimmed as any other: the newest jobs by their place stay, within the
// bound, and the new one.
TEST_F(UndoTest, AJournalOutOfOrderIsTrimmedWithinItsBound)
{
	std::string journal = kHeader;
	int64 job = 100000;
	// The journal is made three times as long as the limit, with numbers that fall from 100000, so
	// the highest stand at its start and are the oldest by place.
	while (static_cast<off_t>(journal.size()) < 3 * RenameJournal::kLimit) {
		for (int file = 0; file < 5; file++) {
			journal += "rename\t" + std::to_string(job) + "\t1700000000\t1\t"
				+ std::to_string(file) + "\t0\t/nowhere/" + std::string(200, 'x') + ".jpeg"
				+ "\t/nowhere/" + std::to_string(file) + ".jpg\n";
		}
		job--;
	}
	// The loop counts down once more after its last job, so the newest job's number is one above
	// what is left in the variable.
	const int64 newest = job + 1;
	mkdir((fState / "tailwright").c_str(), 0700);
	WriteFile(JournalPath(), journal);

	WriteFile(fFiles / "photo.jpeg", JpegBytes());
	EXPECT_EQ(Tailwright("style:add", fFiles / "photo.jpeg").out, kNoType);
	const std::string trimmed = Journal();
	// Within the bound at the rename; the job's end came after.
	EXPECT_LE(static_cast<off_t>(trimmed.size()), RenameJournal::kKept + 64);
	EXPECT_NE(trimmed.find("\nrename\t" + std::to_string(newest) + "\t"), std::string::npos);
	EXPECT_EQ(trimmed.find("\nrename\t100000\t"), std::string::npos);
	ProgramRun undo = Undo();
	EXPECT_EQ(undo.exitStatus, 0) << undo.err;
	EXPECT_EQ(fFiles.Names(), std::vector<std::string>{"photo.jpeg"});
}

// A journal of a terabyte, all of it a hole but its end, costs a correction
// what a small one does: only its end is read, and the trim leaves it small.
TEST_F(UndoTest, AHugeJournalIsReadOnlyAtItsEnd)
{
	// 2 to the power of 40 bytes. The one is made an off_t first because an int is too narrow for
	// the shift.
	constexpr off_t kHuge = off_t(1) << 40;
	mkdir((fState / "tailwright").c_str(), 0700);
	WriteFile(JournalPath(), kHeader);
	ASSERT_EQ(truncate(JournalPath().c_str(), kHuge), 0);
	// The newline in front ends the run of zero bytes that the hole reads as, so the start record
	// gets a line of its own.
	const std::string end = "\nstarted\t41\t1700000000\n"
		"rename\t41\t1700000000\t1\t2\t0\t/nowhere/a.jpeg\t/nowhere/a.jpg\n"
		"ended\t41\t1700000000\n";
	// Appending puts the records after the hole, at the end that truncate set, and they are the
	// only real data besides the header.
	int journal = open(JournalPath().c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
	ASSERT_EQ(write(journal, end.data(), end.size()), static_cast<ssize_t>(end.size()));
	close(journal);
	// A listing reads as far as a trim would keep.
	ProgramRun list = Undo({"--list"});
	EXPECT_EQ(list.exitStatus, 0);
	EXPECT_NE(list.out.find("\n   41  "), std::string::npos) << list.out;

	WriteFile(fFiles / "photo.jpeg", JpegBytes());
	ProgramRun run = Tailwright("style:add", fFiles / "photo.jpeg");
	EXPECT_EQ(run.exitStatus, 0);
	EXPECT_EQ(run.out, kNoType);
	EXPECT_LE(StatOf(JournalPath()).st_size, RenameJournal::kKept);
	// Renames() loads the whole journal into memory, so it may be called only now that the trim
	// has made the file small.
	const std::vector<std::vector<std::string>> renames = Renames();
	ASSERT_EQ(renames.size(), 2u);
	EXPECT_EQ(renames[0][1], "41");
	EXPECT_EQ(renames[1][1], "42");
	ProgramRun undo = Undo();
	EXPECT_EQ(undo.out.rfind("Took back job 42 of ", 0), 0u) << undo.out << undo.err;
	EXPECT_EQ(fFiles.Names(), std::vector<std::string>{"photo.jpeg"});
}

// A name that is all extension and right already stays: no rename to itself
// is recorded, so that an undo has nothing to fail at.
TEST_F(UndoTest, ANameThatStaysIsNoRename)
{
	WriteFile(fFiles / ".png", PngBytes());
	WriteFile(fFiles / "photo.jpeg", JpegBytes());
	AddonHost({fFiles / ".png", fFiles / "photo.jpeg"});
	ASSERT_EQ(fFiles.Names(), (std::vector<std::string>{".png", "photo.jpg"}));
	const auto renames = Renames();
	// Only photo.jpeg may be recorded. A rename of .png to itself would find its old name taken
	// when the undo came to it.
	ASSERT_EQ(renames.size(), 1u);
	EXPECT_EQ(renames[0][6], fFiles / "photo.jpeg");
	ProgramRun undo = Undo();
	EXPECT_EQ(undo.exitStatus, 0) << undo.out;
	EXPECT_NE(undo.out.find(": 1 file put back.\n"), std::string::npos) << undo.out;
	EXPECT_EQ(fFiles.Names(), (std::vector<std::string>{".png", "photo.jpeg"}));
}

// What a file's name holds never acts on the terminal: its control
// characters are shown escaped, wherever the name is shown.
TEST_F(UndoTest, NamesAreShownWithTheirControlCharactersEscaped)
{
	const std::string stem = "\033]0;title\007\033[2J\x9b" "x\xC2\x9b\\\tz\n";
	const std::string shown = "\\e]0;title\\a\\e[2J\\x9bx\\u009b\\\\\\tz\\n";
	WriteFile(fFiles / (stem + ".jpeg"), JpegBytes());
	WriteFile(fFiles / (stem + "2.jpeg"), JpegBytes());
	AddonHost({fFiles / (stem + ".jpeg"), fFiles / (stem + "2.jpeg")});
	// Replacing the second file makes its undo fail, so the message about a file not put back is
	// tested with such a name too.
	ASSERT_EQ(unlink((fFiles / (stem + "2.jpg")).c_str()), 0);
	WriteFile(fFiles / (stem + "2.jpg"), "another file");

	ProgramRun list = Undo({"--list"});
	EXPECT_NE(list.out.find("  " + shown + ".jpeg" + kArrow + shown + ".jpg, " + shown + "2.jpeg"
		+ kArrow + shown + "2.jpg\n"), std::string::npos) << list.out;
	ProgramRun undo = Undo();
	EXPECT_NE(undo.out.find("\n  " + shown + ".jpg" + kArrow + shown + ".jpeg\n"),
		std::string::npos) << undo.out;
	EXPECT_NE(undo.out.find("\n  Not put back: " + fFiles / shown + "2.jpg is another file now,"
		" which stays as it is\n"), std::string::npos) << undo.out;
	for (const std::string& output : {list.out, undo.out}) {
		// Where char is signed, bytes from 0x80 up are negative and pass the first condition by,
		// so the arrow's bytes do not count as control characters. Newlines are allowed because
		// they end the output's own lines.
		EXPECT_FALSE(std::any_of(output.begin(), output.end(),
			[](char c) { return (c > 0 && c < ' ' && c != '\n') || c == 0x7F; })) << output;
	}
	EXPECT_TRUE(Exists(fFiles / (stem + ".jpeg")));
}

// Markup is escaped by the notification itself, where the service reads
// it (notification_test).
TEST(JobReport, ShowsNamesWithTheirControlCharactersEscaped)
{
	JobReport report;
	report.SetJournal(1, 1700000000, true);
	report.AddRenamed("a\nb<c>.jpeg", "a\nb<c>.jpg");
	report.AddProblem("x\033[2J&: its type could not be told");
	// The renamed files come first, then the problems, then the line that names the job. The angle
	// brackets and the ampersand come through unchanged, unlike the newline and the escape
	// character.
	EXPECT_EQ(std::string(report.Body().String()), "a\\nb<c>.jpeg" + kArrow + "a\\nb<c>.jpg\n"
		"x\\e[2J&: its type could not be told\n"
		"Later: tailwright-undo 1 takes it back");
}

// The first two numbers are what the job did, the last two how many of each the body is expected
// to name.
struct ShortReportCase {
	int renamed;
	int problems;
	int namedRenames;
	int namedProblems;
};

// The test framework finds this function through the type's namespace, so it has to stay beside
// the struct; without it a failure would show the parameter as raw bytes.
void PrintTo(const ShortReportCase& given, std::ostream* out)
{
	*out << given.renamed << " renamed, " << given.problems << " not renamed";
}

class ShortReportTest : public ::testing::TestWithParam<ShortReportCase> {
};

// Ten names at most: the files not renamed get half of them where there
// are as many, the renamed ones the rest; "and N more" counts the others.
TEST_P(ShortReportTest, NamesTenFilesAtMostAndCountsTheRest)
{
	const ShortReportCase& given = GetParam();
	JobReport report;
	for (int i = 0; i < given.renamed; i++)
		report.AddRenamed(("r" + std::to_string(i)).c_str(), ("r" + std::to_string(i) + ".x").c_str());
	for (int i = 0; i < given.problems; i++)
		report.AddProblem(("p" + std::to_string(i) + " is a folder").c_str());
	report.SetJournal(7, 1700000000, true);
	std::string expected;
	for (int i = 0; i < given.namedRenames; i++)
		expected += "r" + std::to_string(i) + kArrow + "r" + std::to_string(i) + ".x\n";
	for (int i = 0; i < given.namedProblems; i++)
		expected += "p" + std::to_string(i) + " is a folder\n";
	// With 12 renamed and 2 not, both problems are named and 8 renames fill the ten, so 4 are
	// counted. With 3 and 100 the renames leave 7 places to the problems, and 96 are counted.
	const int more = given.renamed + given.problems - given.namedRenames - given.namedProblems;
	if (more > 0)
		expected += "and " + std::to_string(more) + " more\n";
	expected += given.renamed > 0 ? "Later: tailwright-undo 7 takes it back" : "";
	// Without a rename there is nothing to take back and no closing line, so the body ends without
	// the newline of the line before it.
	if (given.renamed == 0)
		expected.pop_back();
	EXPECT_EQ(std::string(report.Body().String()), expected);

	// What a job hands its helper says the same.
	BMessage archive;
	// The archive has to carry the full counts and not only the names shown, or "and 5990 more"
	// would be lost for 5000 and 1000 files.
	ASSERT_EQ(report.Archive(&archive), B_OK);
	JobReport unarchived;
	ASSERT_EQ(unarchived.Unarchive(archive), B_OK);
	EXPECT_EQ(std::string(unarchived.Body().String()), expected);
	EXPECT_EQ(std::string(unarchived.Summary().String()), report.Summary().String());
}

INSTANTIATE_TEST_SUITE_P(Sizes, ShortReportTest, ::testing::Values(
	ShortReportCase{3, 4, 3, 4},
	ShortReportCase{10, 0, 10, 0},
	ShortReportCase{5000, 0, 10, 0},
	ShortReportCase{3, 100, 3, 7},
	ShortReportCase{0, 1000, 0, 10},
	ShortReportCase{5000, 1000, 5, 5},
	ShortReportCase{12, 2, 8, 2}),
	[](const ::testing::TestParamInfo<ShortReportCase>& info) {
		// A test's name may hold only letters, digits and underscores and has to be unique, so it
		// is built from the two counts, which differ as a pair in every row.
		return std::to_string(info.param.renamed) + "Renamed" + std::to_string(info.param.problems)
			+ "NotRenamed";
	});

TEST_F(UndoTest, WithoutAJournalTheProgramsSayTheSame)
{
	WriteFile(fFiles / "photo.jpeg", JpegBytes());
	ProgramRun recorded = Tailwright("style:add", fFiles / "photo.jpeg");
	// A state directory that cannot be: a file stands there.
	WriteFile(fState / "in-the-way", "");
	WriteFile(fFiles / "other.jpeg", JpegBytes());
	// The state directory is given as the path of a plain file, so no journal can be made below
	// it. The correction must still happen, with the same output and no error.
	ProgramRun unrecorded = Tailwright("style:add", fFiles / "other.jpeg", fState / "in-the-way");
	EXPECT_EQ(unrecorded.out, recorded.out);
	EXPECT_EQ(unrecorded.err, "");
	EXPECT_EQ(fFiles.Names(), (std::vector<std::string>{"other.jpg", "photo.jpg"}));
}

TEST(RenameJournal, LinesOfAnotherFormAreIgnored)
{
	ScratchDirectory state;
	// Only job 3 is well formed. Job 4 has a word for its time, job 5 lacks the new path, job 6 is
	// one field short, and the last line has its separators but nothing between them. The mark for
	// job 9 has no renames to belong to.
	WriteFile(state / "journal", kHeader + "garbage\n"
		"rename\t3\t1700000000\t1\t2\t0\t/a/x.jpeg\t/a/x.jpg\n"
		"rename\t4\tsoon\t1\t2\t0\t/a/y.jpeg\t/a/y.jpg\n"
		"rename\t5\t1700000000\t1\t2\t0\t/a/z.jpeg\n"
		"rename\t6\t1700000000\t1\t2\t/a/w.jpeg\t/a/w.jpg\n"
		"undone\t9\t1700000000\n"
		"rename\t\t\t\t\t\t\t\n");
	RenameJournal journal(state.Path().c_str());
	// The journal has to be locked before it is used: the same StartJob() that succeeds here
	// answers B_NOT_ALLOWED after Unlock().
	ASSERT_EQ(journal.Lock(), B_OK);
	std::vector<JournalJob> jobs;
	ASSERT_EQ(journal.ReadJobs(&jobs), B_OK);
	ASSERT_EQ(jobs.size(), 1u);
	EXPECT_EQ(jobs[0].job, 3);
	EXPECT_FALSE(jobs[0].undone);
	ASSERT_EQ(jobs[0].renames.size(), 1u);
	EXPECT_STREQ(jobs[0].renames[0].newPath.String(), "/a/x.jpg");
	int64 next = 0;
	ASSERT_EQ(journal.StartJob(1700000000, &next), B_OK);
	// Past every number in it, the undone mark's included.
	EXPECT_EQ(next, 10);
	journal.Unlock();
	EXPECT_EQ(journal.StartJob(1700000000, &next), B_NOT_ALLOWED);
}

}  // namespace

namespace {

TEST(InstalledUndo, StandsBesideTheProgramAndTakesBackItsJobs)
{
	ScratchDirectory prefix;
	int status;
	// Installs the build tree under a scratch prefix, so the programs run from the layout an
	// installation has. The install's own output is thrown away and only its status is looked at.
	RunShell("cmake --install '" TEST_BUILD_DIR "' --prefix '" + prefix.Path()
		+ "' >/dev/null 2>&1", &status);
	ASSERT_EQ(status, 0);
	EXPECT_TRUE(Exists(prefix / "bin/tailwright-undo"));
	EXPECT_TRUE(Exists(prefix / TEST_PRIVATE_DIR "/libtailwright-notification.so"));
	EXPECT_TRUE(Exists(prefix / TEST_PRIVATE_DIR "/tailwright-notice"));
	ScratchDirectory files, state;
	WriteFile(files / "photo.jpeg", JpegBytes());
	// PATH is cut down to the system's directories, so neither program can lean on the build tree
	// being found through it.
	const std::vector<std::string> environment = {"DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
		"PATH=/usr/bin:/bin", "XDG_STATE_HOME=" + state.Path()};
	RunProgram({prefix / "bin/tailwright", "style:add", files / "photo.jpeg"}, environment);
	ASSERT_EQ(files.Names(), std::vector<std::string>{"photo.jpg"});
	EXPECT_EQ(RunProgram({prefix / "bin/tailwright-undo"}, environment).exitStatus, 0);
	EXPECT_EQ(files.Names(), std::vector<std::string>{"photo.jpeg"});
}

}  // namespace

namespace {

TEST(RenameJournal, AJobLargerThanTheLimitStaysWhole)
{
	ScratchDirectory state;
	JournalRename rename;
	rename.oldPath = ("/nowhere/" + std::string(200, 'o')).c_str();
	rename.newPath = ("/nowhere/" + std::string(200, 'n')).c_str();
	rename.node = 1;
	{
		// The first journal object lives in a scope of its own, so that it is gone before the
		// second one locks the same state directory.
		RenameJournal first(state.Path().c_str());
		ASSERT_EQ(first.Lock(), B_OK);
		ASSERT_EQ(first.StartJob(1700000000, &rename.job), B_OK);
		ASSERT_EQ(first.AppendRename(rename), B_OK);
		ASSERT_EQ(first.EndJob(1700000000), B_OK);
	}
	// This is the size of the whole first job, with its start and end records, so it is somewhat
	// more than one rename takes.
	const off_t line = static_cast<off_t>(ReadFile(state / "journal").size() - kHeader.size());
	RenameJournal journal(state.Path().c_str());
	ASSERT_EQ(journal.Lock(), B_OK);
	ASSERT_EQ(journal.StartJob(1700000000, &rename.job), B_OK);
	// One and a half times the limit divided by that size. A rename's line is a little shorter, so
	// the total stays below one and a half times the limit, but the two long paths make up most of
	// it and carry the journal well past the limit.
	const int64 renames = RenameJournal::kLimit * 3 / 2 / line;
	for (int64 i = 0; i < renames; i++) {
		// Each record gets another inode number, so the renames are of different files and none
		// repeats the one before.
		rename.node = i;
		ASSERT_EQ(journal.AppendRename(rename), B_OK);
	}
	std::vector<JournalJob> jobs;
	ASSERT_EQ(journal.ReadJobs(&jobs), B_OK);
	// The first job went; every rename of the large one stayed.
	ASSERT_EQ(jobs.size(), 1u);
	// The trim drops older jobs, never part of the job that is being written, even when that job
	// alone is larger than the limit.
	EXPECT_EQ(jobs[0].job, rename.job);
	EXPECT_EQ(static_cast<int64>(jobs[0].renames.size()), renames);
	EXPECT_EQ(jobs[0].renameCount, renames);
}

}  // namespace
