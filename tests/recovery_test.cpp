// Corrections cut short: a file left under the temporary name by a killed
// correction goes back to its recorded name, and only such a file does.
#include "InProcessCorrection.h"
#include "InterruptedCorrection.h"
#include "TestFiles.h"
#include "Watchdog.h"

#include "CorrectionEngine.h"
#include "CorrectionRecord.h"
#include "JobHandler.h"

#include <Entry.h>
#include <File.h>
#include <Message.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

using namespace testing_files;

namespace {

// Puts a file under the temporary name, starts another correction in the same directory and checks
// what becomes of both files. The Recovery tests write that file by hand, mostly with
// PlaceLeftover, and correct its neighbour inside this process; the KilledCorrection tests get it
// from a correction that was really interrupted, then run separate programs. Two things decide the
// outcome: whether the file carries a Tailwright:OldName record, and whether somebody holds a lock
// on it. Each test compares the printed text and the directory's names, since a wrong decision
// shows in one or the other.
const std::string kNoType = "file.GetAttrInfo(BEOS:TYPE)B_ENTRY_NOT_FOUND \n";

// A live correction that never ends is given up sooner than the program
// would, for the length of a test.
struct ShortPatience {
	// The patience is a static shared by the whole process, so the destructor must put it back or
	// later tests would run with it. A bigtime_t counts microseconds: 200000 is 0.2 seconds.
	ShortPatience() { CorrectionRecord::sHolderPatience = 200000; }
	~ShortPatience() { CorrectionRecord::sHolderPatience = fOld; }

	// Initialised before the constructor's body runs, so it holds the value from before the
	// change.
	const bigtime_t fOld = CorrectionRecord::sHolderPatience;
};

// The recorded name is stored with its closing NUL. The content is a JPEG while the files at hand
// are PNGs, so content alone tells the two apart after the renames.
void PlaceLeftover(const ScratchDirectory& directory, const std::string& recordedName)
{
	WriteFile(directory / kTempName, JpegBytes());
	SetRawAttribute(directory / kTempName, "Tailwright:OldName", recordedName + '\0');
}

TEST(Recovery, ALeftoverGoesBackToItsNameAndTheFileAtHandIsCorrected)
{
	ScratchDirectory directory;
	WriteFile(directory / "holiday.jpg", PngBytes());
	PlaceLeftover(directory, "photo.jpeg");
	EXPECT_EQ(CorrectInProcess(directory / "holiday.jpg", "").printed,
		"Recovered \"photo.jpeg\" from an interrupted correction.\n");
	EXPECT_EQ(directory.Names(), (std::vector<std::string>{"holiday.png", "photo.jpeg"}));
	EXPECT_EQ(ReadFile(directory / "photo.jpeg"), JpegBytes());
	// The corrected file passes through the temporary name as well, so neither file may keep a
	// record.
	for (const char* leaf : {"holiday.png", "photo.jpeg"})
		EXPECT_EQ(RawAttribute(directory / leaf, "Tailwright:OldName"), "<none>") << leaf;
}

// The name goes back as it was; the line that says so shows it escaped.
TEST(Recovery, TheLineOfARecoveryShowsTheNameEscaped)
{
	ScratchDirectory directory;
	WriteFile(directory / "holiday.jpg", PngBytes());
	// An escape sequence that clears a terminal, and a line break: printed raw, they would wipe
	// the screen and split the report.
	PlaceLeftover(directory, "photo\033[2J\n.jpeg");
	EXPECT_EQ(CorrectInProcess(directory / "holiday.jpg", "").printed,
		"Recovered \"photo\\e[2J\\n.jpeg\" from an interrupted correction.\n");
	EXPECT_EQ(directory.Names(), (std::vector<std::string>{"holiday.png", "photo\033[2J\n.jpeg"}));
}

// A missing record marks a stranger's file, and a held lock marks a correction still at work.
// Either one is enough to forbid the recovery, and both end in the same report.
TEST(Recovery, SomebodysOwnFileOrALiveCorrectionIsLeftAlone)
{
	const std::string taken = "entry->Rename(.Tailwright-TempFile) B_FILE_EXISTS \n";
	const struct { const char* what; bool record; bool held; } table[] = {
		{"somebody's own file", false, false},
		// Waited for, then given up.
		{"a live correction that never ends", true, true},
	};
	ShortPatience patience;
	for (const auto& row : table) {
		SCOPED_TRACE(row.what);
		ScratchDirectory directory;
		WriteFile(directory / "holiday.jpg", PngBytes());
		if (row.record)
			PlaceLeftover(directory, "photo.jpeg");
		else
			WriteFile(directory / kTempName, JpegBytes());
		BFile live;
		if (row.held) {
			ASSERT_EQ(live.SetTo((directory / kTempName).c_str(), B_READ_WRITE), B_OK);
			// This lock is the only difference from the leftover that the first test sees
			// recovered.
			ASSERT_EQ(live.Lock(), B_OK);
		}
		std::vector<std::string> before = directory.Names();
		Watchdog watchdog(std::chrono::seconds(30), row.what);
		EXPECT_EQ(CorrectInProcess(directory / "holiday.jpg", "").printed, taken);
		EXPECT_EQ(directory.Names(), before);
		EXPECT_EQ(ReadFile(directory / kTempName), JpegBytes());
		// Giving way must also leave no trace on the file that was to be corrected.
		EXPECT_EQ(RawAttribute(directory / "holiday.jpg", "Tailwright:OldName"), "<none>");
	}
}

// A live correction holds the temporary name for a moment; the next one
// waits for it instead of giving way.
TEST(Recovery, ACorrectionWaitsForTheLiveOneThatHoldsTheTemporaryName)
{
	ScratchDirectory directory;
	WriteFile(directory / "holiday.jpg", PngBytes());
	PlaceLeftover(directory, "photo.jpeg");
	BFile live;
	ASSERT_EQ(live.SetTo((directory / kTempName).c_str(), B_READ_WRITE), B_OK);
	ASSERT_EQ(live.Lock(), B_OK);
	// Plays the end of a live correction, and its order matters. The rename comes first, because a
	// file without a record under the temporary name would pass for somebody's own; the unlocking
	// comes last, because a record without a lock would pass for a leftover and be recovered.
	std::thread ending([&] {
		// Longer than the 0.2 seconds of ShortPatience, which this test therefore must not use.
		std::this_thread::sleep_for(std::chrono::milliseconds(300));
		std::filesystem::rename(directory / kTempName, directory / "photo.jpeg");
		live.RemoveAttr("Tailwright:OldName");
		live.Unlock();
	});
	Watchdog watchdog(std::chrono::seconds(30), "the wait for a live correction");
	// Empty output rules out both other endings: giving way and recovering would each print a
	// line.
	EXPECT_EQ(CorrectInProcess(directory / "holiday.jpg", "").printed, "");
	ending.join();
	EXPECT_EQ(directory.Names(), (std::vector<std::string>{"holiday.png", "photo.jpeg"}));
}

// Whatever the job's style, its first file brings a leftover back, under
// a free name beside its own where that is taken.
TEST(Recovery, EveryStyleBringsALeftoverBackBesideATakenName)
{
	// A taken name gets a number before its extension, counting from 2: with "photo.jpeg" and
	// "photo (2).jpeg" present, the leftover becomes "photo (3).jpeg".
	const struct { CorrectionStyle style; std::vector<std::string> taken;
		std::string recovered; std::string holiday; } table[] = {
		{CorrectionStyle::kCorrectOrAdd, {"photo.jpeg"}, "photo (2).jpeg", "holiday.png"},
		{CorrectionStyle::kCorrectExisting, {"photo.jpeg", "photo (2).jpeg"}, "photo (3).jpeg",
			"holiday.png"},
		{CorrectionStyle::kRemove, {"photo.jpeg"}, "photo (2).jpeg", "holiday"},
		{CorrectionStyle::kCorrectExisting, {}, "photo.jpeg", "holiday.png"},
	};
	for (const auto& row : table) {
		SCOPED_TRACE(std::to_string(static_cast<int>(row.style)) + " " + row.recovered);
		ScratchDirectory directory;
		WriteFile(directory / "holiday.jpg", PngBytes());
		PlaceLeftover(directory, "photo.jpeg");
		for (const std::string& leaf : row.taken)
			WriteFile(directory / leaf, "another photo");
		BMessage job(kMsgRefs);
		entry_ref ref;
		ASSERT_EQ(get_ref_for_path((directory / "holiday.jpg").c_str(), &ref), B_OK);
		job.AddRef("refs", &ref);
		AddStyle(&job, row.style);
		std::string recovered = row.taken.empty()
			? "Recovered \"photo.jpeg\" from an interrupted correction.\n"
			: "Recovered \"photo.jpeg\" from an interrupted correction as \"" + row.recovered
				+ "\" (its name is taken).\n";
		EXPECT_EQ(CaptureStdout([&] { HandleRefs(&job); }), kNoType + recovered);
		std::vector<std::string> expected = row.taken;
		expected.push_back(row.recovered);
		expected.push_back(row.holiday);
		// The recovered name can sort before the taken one: "photo (2).jpeg" precedes "photo.jpeg"
		// because a space is less than a dot.
		std::sort(expected.begin(), expected.end());
		EXPECT_EQ(directory.Names(), expected);
		EXPECT_EQ(ReadFile(directory / row.recovered), JpegBytes());
		EXPECT_EQ(RawAttribute(directory / row.recovered, "Tailwright:OldName"), "<none>");
	}
}

// The empty fSettings serves as XDG_CONFIG_HOME, which keeps the settings of whoever runs the
// tests out of the programs started here.
class KilledCorrection : public ::testing::Test {
protected:
	InterruptedCorrection fKilled;
	ScratchDirectory fFiles;
	ScratchDirectory fSettings;
};

TEST_F(KilledCorrection, TheNextCorrectionPutsTheFileBack)
{
	WriteFile(fFiles / "holiday.jpg", PngBytes());
	ASSERT_TRUE(fKilled.Run(fFiles / "holiday.jpg")) << "the detector never ran";
	ASSERT_EQ(fFiles.Names(), std::vector<std::string>{kTempName});
	EXPECT_EQ(RawAttribute(fFiles / kTempName, "Tailwright:OldName"), std::string("holiday.jpg") + '\0');

	WriteFile(fFiles / "invoice", PdfBytes());
	ProgramRun run = RunProgram({TEST_HELPER_DIR "/addon-host", TEST_HELPER_DIR "/" TEST_ADDON_NAME,
		fFiles / "invoice"}, {"XDG_CONFIG_HOME=" + fSettings.Path()});
	// The type is reported once, for the invoice. The recovered file is only put back, not
	// corrected: it stays "holiday.jpg" although it holds a PNG.
	EXPECT_EQ(run.out, kNoType + "Recovered \"holiday.jpg\" from an interrupted correction.\n");
	EXPECT_EQ(fFiles.Names(), (std::vector<std::string>{"holiday.jpg", "invoice.pdf"}));
	EXPECT_EQ(ReadFile(fFiles / "holiday.jpg"), PngBytes());
}

// The leftover handed to the program itself: it gets its name back before
// anything is recorded, and is then corrected under that name.
TEST_F(KilledCorrection, CorrectingTheLeftoverItselfKeepsItsName)
{
	WriteFile(fFiles / "holiday photo.jpg", PngBytes());
	ASSERT_TRUE(fKilled.Run(fFiles / "holiday photo.jpg")) << "the detector never ran";
	ASSERT_EQ(fFiles.Names(), std::vector<std::string>{kTempName});

	const std::vector<std::string> environment = {"DISPLAY",
		"XDG_CONFIG_HOME=" + fSettings.Path()};
	ProgramRun run = RunProgram({TEST_BIN_DIR "/Tailwright", "style:add", fFiles / kTempName},
		environment);
	EXPECT_EQ(run.out, kNoType
		+ "Recovered \"holiday photo.jpg\" from an interrupted correction.\n");
	// The .png ending on the old stem shows both steps: the recorded name came back first, then
	// the extension was corrected. Recording the temporary name instead would have lost "holiday
	// photo".
	EXPECT_EQ(fFiles.Names(), std::vector<std::string>{"holiday photo.png"});
	EXPECT_EQ(RawAttribute(fFiles / "holiday photo.png", "Tailwright:OldName"), "<none>");

	// A second correction in the directory finds nothing to recover, so it prints only its own
	// missing type.
	WriteFile(fFiles / "invoice", PdfBytes());
	run = RunProgram({TEST_BIN_DIR "/Tailwright", "style:add", fFiles / "invoice"}, environment);
	EXPECT_EQ(run.out, kNoType);
	EXPECT_EQ(fFiles.Names(), (std::vector<std::string>{"holiday photo.png", "invoice.pdf"}));
}

}  // namespace
