// Taking jobs back, with the real programs: every rename a job makes goes
// into the journal, and tailwright-undo puts a job's files back as far as
// they are still where the job left them, once.
#include "TestFiles.h"

#include <RenameJournal.h>

#include <gtest/gtest.h>

#include <filesystem>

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

const std::string kNoType = "file.GetAttrInfo(BEOS:TYPE)B_ENTRY_NOT_FOUND \n";
const std::string kHeader = "tailwright-journal\t1\n";
const std::string kArrow = " \xE2\x86\x92 ";

std::vector<std::string> Split(const std::string& text, char separator)
{
	std::vector<std::string> parts;
	std::stringstream stream(text);
	std::string part;
	while (std::getline(stream, part, separator))
		parts.push_back(part);
	return parts;
}

struct stat StatOf(const std::string& path)
{
	struct stat status = {};
	lstat(path.c_str(), &status);
	return status;
}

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
		return {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
			"XDG_CONFIG_HOME=" + fSettings.Path(),
			"XDG_STATE_HOME=" + (state.empty() ? fState.Path() : state)};
	}

	ProgramRun Tailwright(const std::string& style, const std::string& file,
		const std::string& state = "")
	{
		return RunProgram({TEST_BIN_DIR "/Tailwright", style, file}, Environment(state));
	}

	ProgramRun AddonHost(const std::vector<std::string>& files)
	{
		std::vector<std::string> argv = {TEST_HELPER_DIR "/addon-host", TEST_BIN_DIR "/Tailwright"};
		argv.insert(argv.end(), files.begin(), files.end());
		return RunProgram(argv, Environment());
	}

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
		std::string journal = Journal();
		EXPECT_EQ(journal.compare(0, kHeader.size(), kHeader), 0) << journal;
		std::vector<std::vector<std::string>> records;
		for (const std::string& line : Split(journal.substr(kHeader.size()), '\n'))
			records.push_back(Split(line, '\t'));
		return records;
	}

	ScratchDirectory fFiles;
	ScratchDirectory fSettings;
	ScratchDirectory fState;
};

// The seconds of the clock the journal reads: time() reads a coarser one,
// which may still say the second before just after it has turned.
static long long Now()
{
	return std::chrono::duration_cast<std::chrono::seconds>(
		std::chrono::system_clock::now().time_since_epoch()).count();
}

TEST_F(UndoTest, AJobIsRecordedAndTakenBack)
{
	WriteFile(fFiles / "photo.jpeg", JpegBytes());
	const struct stat before = StatOf(fFiles / "photo.jpeg");
	const long long start = Now();
	ProgramRun run = Tailwright("style:add", fFiles / "photo.jpeg");
	const long long end = Now();
	EXPECT_EQ(run.out, kNoType);
	EXPECT_EQ(run.err, "");
	ASSERT_EQ(fFiles.Names(), std::vector<std::string>{"photo.jpg"});

	auto records = Records();
	ASSERT_EQ(records.size(), 1u);
	const std::vector<std::string>& rename = records[0];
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
	ASSERT_EQ(records.size(), 2u);
	EXPECT_EQ(records[1][0], "undone");
	EXPECT_EQ(records[1][1], "1");
}

TEST_F(UndoTest, AJobOfManyFilesGoesBackWhole)
{
	WriteFile(fFiles / "a.jpg", PngBytes());
	WriteFile(fFiles / "b", PdfBytes());
	WriteFile(fFiles / "c.jpeg", JpegBytes());
	ProgramRun run = AddonHost({fFiles / "a.jpg", fFiles / "b", fFiles / "c.jpeg"});
	EXPECT_EQ(run.out, kNoType + kNoType + kNoType);
	ASSERT_EQ(fFiles.Names(), (std::vector<std::string>{"a.png", "b.pdf", "c.jpg"}));
	auto records = Records();
	ASSERT_EQ(records.size(), 3u);
	for (const auto& record : records)
		EXPECT_EQ(record[1], "1") << "one job";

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
	ASSERT_EQ(rename((fFiles / "a.png").c_str(), (elsewhere / "a.png").c_str()), 0);
	ASSERT_EQ(unlink((fFiles / "b.pdf").c_str()), 0);
	WriteFile(fFiles / "b.pdf", "somebody else's");

	ProgramRun undo = Undo();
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
	for (const std::vector<std::string>& arguments : {std::vector<std::string>{},
			std::vector<std::string>{"1"}}) {
		ProgramRun again = Undo(arguments);
		EXPECT_EQ(again.exitStatus, 1);
		EXPECT_EQ(again.out, "");
		EXPECT_EQ(again.err.rfind("Job 1 was taken back already, at ", 0), 0u) << again.err;
		EXPECT_EQ(fFiles.Names(), std::vector<std::string>{"photo.jpg"});
	}
	EXPECT_NE(Undo({"--list"}).out.find(" (taken back)\n"), std::string::npos);
}

TEST_F(UndoTest, AnyJobByItsNumberAndTheLastByDefault)
{
	WriteFile(fFiles / "a.jpeg", JpegBytes());
	WriteFile(fFiles / "b.jpeg", JpegBytes());
	Tailwright("style:add", fFiles / "a.jpeg");
	Tailwright("style:remove", fFiles / "b.jpeg");
	ASSERT_EQ(fFiles.Names(), (std::vector<std::string>{"a.jpg", "b"}));
	EXPECT_EQ(Undo({"1"}).exitStatus, 0);
	EXPECT_EQ(fFiles.Names(), (std::vector<std::string>{"a.jpeg", "b"}));
	EXPECT_EQ(Undo().exitStatus, 0);
	EXPECT_EQ(fFiles.Names(), (std::vector<std::string>{"a.jpeg", "b.jpeg"}));
	ProgramRun missing = Undo({"7"});
	EXPECT_EQ(missing.exitStatus, 1);
	EXPECT_EQ(missing.err, "The journal holds no job 7.\n");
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
	EXPECT_NE(Journal().find("/a\\tb\\\\c\\nd.jpeg\t"), std::string::npos) << Journal();
	EXPECT_EQ(Split(Journal(), '\n').size(), 2u) << "one line a record";
	EXPECT_EQ(Undo().exitStatus, 0);
	EXPECT_EQ(fFiles.Names(), std::vector<std::string>{name});
}

TEST_F(UndoTest, AFullJournalDropsItsOldestJobs)
{
	// Jobs of five renames each, then one of a single rename that fills the
	// journal up to a few bytes under its limit.
	std::string journal = kHeader;
	std::vector<size_t> starts;
	int64 job = 0;
	auto line = [&job](int file, size_t padding) {
		return "rename\t" + std::to_string(job) + "\t1700000000\t1\t" + std::to_string(file)
			+ "\t0\t/nowhere/" + std::string(padding, 'x') + ".jpeg\t/nowhere/a.jpg\n";
	};
	while (journal.size() + 5 * line(0, 300).size() < RenameJournal::kLimit - 1000) {
		starts.push_back(journal.size());
		job++;
		for (int file = 0; file < 5; file++)
			journal += line(file, 300);
	}
	starts.push_back(journal.size());
	job++;
	journal += line(0, RenameJournal::kLimit - 10 - journal.size() - line(0, 0).size());
	ASSERT_EQ(static_cast<off_t>(journal.size()), RenameJournal::kLimit - 10);
	const int64 oldJobs = job;
	mkdir((fState / "tailwright").c_str(), 0700);
	WriteFile(JournalPath(), journal);

	WriteFile(fFiles / "photo.jpeg", JpegBytes());
	ProgramRun run = Tailwright("style:add", fFiles / "photo.jpeg");
	EXPECT_EQ(run.out, kNoType);
	const std::string trimmed = Journal();
	EXPECT_LE(static_cast<off_t>(trimmed.size()), RenameJournal::kKept);
	// The newest jobs whole, as they were, then the new one; one job more
	// would not have fitted.
	ASSERT_EQ(trimmed.compare(0, kHeader.size(), kHeader), 0);
	const int64 firstKept = std::stoll(Split(trimmed.substr(kHeader.size()), '\t')[1]);
	ASSERT_GT(firstKept, 1);
	ASSERT_LE(firstKept, oldJobs);
	const std::string kept = kHeader + journal.substr(starts[firstKept - 1]);
	ASSERT_EQ(trimmed.compare(0, kept.size(), kept), 0);
	const size_t droppedLast = starts[firstKept - 1] - starts[firstKept - 2];
	EXPECT_GT(static_cast<off_t>(trimmed.size() + droppedLast), RenameJournal::kKept);
	const std::string added = trimmed.substr(kept.size());
	EXPECT_EQ(added.rfind("rename\t" + std::to_string(oldJobs + 1) + "\t", 0), 0u) << added;
	EXPECT_EQ(std::count(added.begin(), added.end(), '\n'), 1);
	EXPECT_FALSE(Exists(fState / "tailwright/journal.new"));
	EXPECT_EQ(Undo().exitStatus, 0);
	EXPECT_EQ(fFiles.Names(), std::vector<std::string>{"photo.jpeg"});
}

TEST_F(UndoTest, JobsAtOnceGetNumbersOfTheirOwn)
{
	constexpr int kJobs = 8;
	constexpr int kFiles = 5;
	std::vector<std::unique_ptr<ScratchDirectory>> directories;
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
		jobs.emplace_back([this, files] { AddonHost(files); });
	}
	for (std::thread& job : jobs)
		job.join();

	std::map<std::string, std::set<std::string>> directoriesOfJob;
	auto records = Records();
	ASSERT_EQ(records.size(), static_cast<size_t>(kJobs * kFiles));
	for (const auto& record : records) {
		ASSERT_EQ(record.size(), 8u);
		directoriesOfJob[record[1]].insert(record[6].substr(0, record[6].rfind('/')));
	}
	ASSERT_EQ(directoriesOfJob.size(), static_cast<size_t>(kJobs));
	for (int job = 1; job <= kJobs; job++)
		EXPECT_EQ(directoriesOfJob[std::to_string(job)].size(), 1u) << "job " << job;
}

// A job's number follows the last one recorded beside the journal, or,
// where that record is missing or torn, the highest in the journal.
TEST_F(UndoTest, NumbersFollowTheLastJobWithoutReadingTheJournalThrough)
{
	const std::string lastJob = fState / "tailwright/journal.last-job";
	const struct { const char* what; const char* record; const char* expected; } cases[] = {
		{"the first job", nullptr, "1"},
		{"the record", "41\n", "42"},
		{"a torn record", "4", "43"},
		{"no record", nullptr, "44"},
	};
	for (const auto& row : cases) {
		SCOPED_TRACE(row.what);
		if (row.record != nullptr)
			WriteFile(lastJob, row.record);
		else if (std::string(row.what) == "no record")
			std::filesystem::remove(lastJob);
		WriteFile(fFiles / "photo.jpeg", JpegBytes());
		AddonHost({fFiles / "photo.jpeg"});
		std::filesystem::remove(fFiles / "photo.jpg");
		EXPECT_EQ(Records().back()[1], row.expected);
		EXPECT_EQ(ReadFile(lastJob), std::string(row.expected) + "\n");
	}
}

TEST_F(UndoTest, WithoutAJournalTheProgramsSayTheSame)
{
	WriteFile(fFiles / "photo.jpeg", JpegBytes());
	ProgramRun recorded = Tailwright("style:add", fFiles / "photo.jpeg");
	// A state directory that cannot be: a file stands there.
	WriteFile(fState / "in-the-way", "");
	WriteFile(fFiles / "other.jpeg", JpegBytes());
	ProgramRun unrecorded = Tailwright("style:add", fFiles / "other.jpeg", fState / "in-the-way");
	EXPECT_EQ(unrecorded.out, recorded.out);
	EXPECT_EQ(unrecorded.err, "");
	EXPECT_EQ(fFiles.Names(), (std::vector<std::string>{"other.jpg", "photo.jpg"}));
}

TEST(RenameJournal, LinesOfAnotherFormAreIgnored)
{
	ScratchDirectory state;
	WriteFile(state / "journal", kHeader + "garbage\n"
		"rename\t3\t1700000000\t1\t2\t0\t/a/x.jpeg\t/a/x.jpg\n"
		"rename\t4\tsoon\t1\t2\t0\t/a/y.jpeg\t/a/y.jpg\n"
		"rename\t5\t1700000000\t1\t2\t0\t/a/z.jpeg\n"
		"rename\t6\t1700000000\t1\t2\t/a/w.jpeg\t/a/w.jpg\n"
		"undone\t9\t1700000000\n"
		"rename\t\t\t\t\t\t\t\n");
	RenameJournal journal(state.Path().c_str());
	ASSERT_EQ(journal.Lock(), B_OK);
	std::vector<JournalJob> jobs;
	ASSERT_EQ(journal.ReadJobs(&jobs), B_OK);
	ASSERT_EQ(jobs.size(), 1u);
	EXPECT_EQ(jobs[0].job, 3);
	EXPECT_FALSE(jobs[0].undone);
	ASSERT_EQ(jobs[0].renames.size(), 1u);
	EXPECT_STREQ(jobs[0].renames[0].newPath.String(), "/a/x.jpg");
	int64 next = 0;
	ASSERT_EQ(journal.NextJob(&next), B_OK);
	// Past every number in it, the undone mark's included.
	EXPECT_EQ(next, 10);
	journal.Unlock();
	EXPECT_EQ(journal.NextJob(&next), B_NOT_ALLOWED);
}

}  // namespace

namespace {

TEST(InstalledUndo, StandsBesideTheProgramAndTakesBackItsJobs)
{
	ScratchDirectory prefix;
	int status;
	RunShell("cmake --install '" TEST_BUILD_DIR "' --prefix '" + prefix.Path()
		+ "' >/dev/null 2>&1", &status);
	ASSERT_EQ(status, 0);
	EXPECT_TRUE(Exists(prefix / "bin/tailwright-undo"));
	EXPECT_TRUE(Exists(prefix / TEST_PRIVATE_DIR "/libtailwright-notification.so"));
	ScratchDirectory files, state;
	WriteFile(files / "photo.jpeg", JpegBytes());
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
	RenameJournal journal(state.Path().c_str());
	JournalRename rename;
	rename.oldPath = ("/nowhere/" + std::string(200, 'o')).c_str();
	rename.newPath = ("/nowhere/" + std::string(200, 'n')).c_str();
	ASSERT_EQ(journal.Lock(), B_OK);
	ASSERT_EQ(journal.NextJob(&rename.job), B_OK);
	rename.node = 1;
	ASSERT_EQ(journal.AppendRename(rename), B_OK);
	const off_t line = static_cast<off_t>(ReadFile(state / "journal").size() - kHeader.size());
	rename.job++;
	const int64 renames = RenameJournal::kLimit * 3 / 2 / line;
	for (int64 i = 0; i < renames; i++) {
		rename.node = i;
		ASSERT_EQ(journal.AppendRename(rename), B_OK);
	}
	std::vector<JournalJob> jobs;
	ASSERT_EQ(journal.ReadJobs(&jobs), B_OK);
	// The first job went; every rename of the large one stayed.
	ASSERT_EQ(jobs.size(), 1u);
	EXPECT_EQ(jobs[0].job, rename.job);
	EXPECT_EQ(static_cast<int64>(jobs[0].renames.size()), renames);
}

}  // namespace
