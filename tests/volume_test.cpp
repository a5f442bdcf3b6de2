// Where misnamed files come from: USB sticks and camera cards. Each test
// runs on a fresh vfat, exFAT and NTFS image mounted with FUSE (skipped,
// saying why, where the machine cannot mount one), and always on a
// directory where the system-call seam refuses every user attribute, the
// rename flag and hard links. The real programs correct files there as
// anywhere; attributes, non-replacing renames and the record that survives
// a power cut work as on ext4.
#include "InterruptedCorrection.h"
#include "ScopedVariable.h"
#include "TestFiles.h"
#include "TestVolume.h"

#include <Entry.h>
#include <File.h>
#include <Volume.h>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

using namespace testing_files;

namespace {

// Both names are looked for after the power cut: the file itself waits under kTemp, and kSidecar
// stands beside it only where the volume keeps no attributes.
const std::string kTemp = ".Tailwright-TempFile";
const std::string kSidecar = ".Tailwright-OldName";
const std::string kNoType = "file.GetAttrInfo(BEOS:TYPE)B_ENTRY_NOT_FOUND \n";

class VolumeTest : public ::testing::TestWithParam<TestVolume::Kind> {
protected:
	void SetUp() override
	{
		fVolume = std::make_unique<TestVolume>(GetParam());
		if (!fVolume->Unavailable().empty())
			GTEST_SKIP() << fVolume->Unavailable();
		fRuntime.emplace("XDG_RUNTIME_DIR", fVolume->RuntimeDirectory().c_str());
	}

	void TearDown() override
	{
		// A failed ASSERT leaves a test with the volume still armed, so it is disarmed here too.
		// TearDown also runs after a skip, when there is nothing to disarm.
		if (fVolume->Unavailable().empty())
			fVolume->Disarm();
		fRuntime.reset();
		fVolume.reset();
	}

	std::vector<std::string> Environment() const
	{
		std::vector<std::string> environment = fVolume->Environment();
		environment.push_back("DISPLAY");
		environment.push_back("XDG_CONFIG_HOME=" + fSettings.Path());
		return environment;
	}

	ProgramRun Run(std::vector<std::string> argv) const
	{
		const bool helper = argv[0] == "addon-host" || argv[0] == "mimeset";
		argv[0] = (helper ? TEST_HELPER_DIR "/" : TEST_BIN_DIR "/") + argv[0];
		return RunProgram(argv, Environment(), 60);
	}

	std::vector<std::string> Names() const
	{
		std::vector<std::string> names;
		for (const auto& entry : std::filesystem::directory_iterator(fVolume->Path()))
			names.push_back(entry.path().filename().string());
		// directory_iterator gives no fixed order, hence the sort. It lists dot files too, so a
		// leftover kTemp or kSidecar makes a comparison fail.
		std::sort(names.begin(), names.end());
		return names;
	}

	// The type as the platform reads it, "<none>" when there is none, and
	// its type code.
	std::string Type(const std::string& leaf, type_code* code = nullptr) const
	{
		fVolume->Arm();
		BNode node((*fVolume / leaf).c_str());
		attr_info info = {};
		std::string type = "<none>";
		if (node.GetAttrInfo("BEOS:TYPE", &info) == B_OK) {
			type.assign(info.size, '\0');
			type.resize(std::max<ssize_t>(0,
				node.ReadAttr("BEOS:TYPE", info.type, 0, type.data(), info.size)));
		}
		fVolume->Disarm();
		if (code != nullptr)
			*code = info.type;
		return type;
	}

	std::unique_ptr<TestVolume> fVolume;
	ScratchDirectory fSettings;
	std::optional<ScopedVariable> fRuntime;
};

TEST_P(VolumeTest, AttributesKeepTheirValueAndTypeCodeThroughARename)
{
	WriteFile(*fVolume / "photo.png", PngBytes());
	fVolume->Arm();
	BFile file((*fVolume / "photo.png").c_str(), B_READ_WRITE);
	ASSERT_EQ(file.InitCheck(), B_OK);
	BVolume volume;
	ASSERT_EQ(file.GetVolume(&volume), B_OK);
	EXPECT_EQ(volume.KnowsAttr(), fVolume->KeepsAttributes());
	const std::string type("image/png", 10);
	const int32 count = 7;
	EXPECT_EQ(file.WriteAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, type.data(), type.size()), 10);
	EXPECT_EQ(file.WriteAttr("count", B_INT32_TYPE, 0, &count, sizeof(count)), 4);
	BEntry entry((*fVolume / "photo.png").c_str());
	ASSERT_EQ(entry.Rename("renamed.png"), B_OK);

	BNode renamed((*fVolume / "renamed.png").c_str());
	attr_info info;
	ASSERT_EQ(renamed.GetAttrInfo("BEOS:TYPE", &info), B_OK);
	EXPECT_EQ(info.type, B_MIME_STRING_TYPE);
	EXPECT_EQ(info.size, 10);
	char tail[8] = {};
	// Offset 6 skips "image/", which leaves 4 of the 10 bytes, "png" and its zero. The buffer has
	// room for 8: a read stops at the value's end.
	EXPECT_EQ(renamed.ReadAttr("BEOS:TYPE", info.type, 6, tail, sizeof(tail)), 4);
	EXPECT_EQ(std::string(tail, 4), std::string("png", 4));
	ASSERT_EQ(renamed.GetAttrInfo("count", &info), B_OK);
	EXPECT_EQ(info.type, B_INT32_TYPE);
	int32 read = 0;
	EXPECT_EQ(renamed.ReadAttr("count", info.type, 0, &read, sizeof(read)), 4);
	EXPECT_EQ(read, count);

	EXPECT_EQ(renamed.RemoveAttr("BEOS:TYPE"), B_OK);
	EXPECT_EQ(renamed.RemoveAttr("BEOS:TYPE"), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(renamed.GetAttrInfo("BEOS:TYPE", &info), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(renamed.GetAttrInfo("count", &info), B_OK);
	fVolume->Disarm();
	// On the volume itself only where it keeps attributes.
	EXPECT_EQ(RawAttribute(*fVolume / "renamed.png", "count") != "<none>",
		fVolume->KeepsAttributes());
}

// mimeset and the storage kit meet wherever the type is kept: in the
// volume's attributes, or in the platform's store where it keeps none,
// which mimeset's client leaves to mimeset-alone. A type the kit wrote is
// one that mimeset leaves alone.
TEST_P(VolumeTest, MimesetAndTheStorageKitReadEachOthersTypes)
{
	const std::string kept("text/x-kept", 12);
	WriteFile(*fVolume / "untyped", PdfBytes());
	WriteFile(*fVolume / "typed", PdfBytes());
	fVolume->Arm();
	EXPECT_EQ(BNode((*fVolume / "typed").c_str()).WriteAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0,
		kept.data(), kept.size()), 12);
	fVolume->Disarm();
	for (const char* leaf : {"untyped", "typed"}) {
		ProgramRun run = Run({"mimeset", *fVolume / leaf});
		EXPECT_EQ(run.exitStatus, 0) << leaf << ": " << run.err;
	}
	type_code code = 0;
	EXPECT_EQ(Type("untyped", &code), std::string("application/pdf", 16));
	EXPECT_EQ(code, B_MIME_STRING_TYPE);
	EXPECT_EQ(Type("typed", &code), kept);
	EXPECT_EQ(code, B_MIME_STRING_TYPE);
}

TEST_P(VolumeTest, RenamesNeverReplaceAndMayChangeOnlyTheCase)
{
	WriteFile(*fVolume / "a.jpg", "a");
	WriteFile(*fVolume / "taken.jpg", "taken");
	fVolume->Arm();
	BEntry entry((*fVolume / "a.jpg").c_str());
	// The refused rename must leave the entry on a.jpg, or the next one would have nothing to
	// move.
	EXPECT_EQ(entry.Rename("taken.jpg"), B_FILE_EXISTS);
	EXPECT_EQ(entry.Rename("b.jpg"), B_OK);
	// The same file under another case, and another file under another case.
	EXPECT_EQ(entry.Rename("B.JPG"), B_OK);
	// Where case doesn't count, TAKEN.jpg already names taken.jpg, a different file, so the rename
	// is refused and the entry stays B.JPG. Elsewhere both names can stand side by side.
	EXPECT_EQ(entry.Rename("TAKEN.jpg"), fVolume->CaseInsensitive() ? B_FILE_EXISTS : B_OK);
	fVolume->Disarm();
	std::vector<std::string> expected = {fVolume->CaseInsensitive() ? "B.JPG" : "TAKEN.jpg",
		"taken.jpg"};
	// Capitals sort before small letters, so expected[0] is the renamed file on either kind of
	// volume; the last check relies on it.
	std::sort(expected.begin(), expected.end());
	EXPECT_EQ(Names(), expected);
	EXPECT_EQ(ReadFile(*fVolume / "taken.jpg"), "taken");
	EXPECT_EQ(ReadFile(*fVolume / expected[0]), "a");
}

TEST_P(VolumeTest, TheProgramsCorrectFilesAsAnywhere)
{
	const struct { const char* style; const char* leaf; std::string content; const char* after;
		std::string type; } table[] = {
		{"style:add", "holiday.jpg", PngBytes(), "holiday.png", std::string("image/png", 10)},
		{"style:add", "invoice", PdfBytes(), "invoice.pdf", std::string("application/pdf", 16)},
		// Only the letters' case changes.
		{"style:correct", "photo.JPG", JpegBytes(), "photo.jpg", std::string("image/jpeg", 11)},
		{"style:remove", "scan.jpeg", JpegBytes(), "scan", "<none>"},
	};
	for (const auto& row : table) {
		SCOPED_TRACE(std::string(row.style) + " " + row.leaf);
		WriteFile(*fVolume / row.leaf, row.content);
		ProgramRun run = Run({"Tailwright", row.style, *fVolume / row.leaf});
		EXPECT_EQ(run.out, kNoType);
		EXPECT_EQ(run.err, "");
		EXPECT_EQ(Names(), std::vector<std::string>{row.after});
		EXPECT_EQ(ReadFile(*fVolume / row.after), row.content);
		EXPECT_EQ(Type(row.after), row.type);
		std::filesystem::remove(*fVolume / row.after);
	}

	std::vector<std::string> job = {"addon-host", TEST_HELPER_DIR "/" TEST_ADDON_NAME};
	for (const char* leaf : {"a.jpg", "b.jpg", "c.jpg"}) {
		WriteFile(*fVolume / leaf, PngBytes());
		job.push_back(*fVolume / leaf);
	}
	ProgramRun run = Run(job);
	EXPECT_EQ(run.out, kNoType + kNoType + kNoType);
	EXPECT_EQ(Names(), (std::vector<std::string>{"a.png", "b.png", "c.png"}));
}

// The record beside the temporary name and the locked renames let two jobs
// in one directory take turns, as on ext4.
TEST_P(VolumeTest, TwoJobsAtOnceFinishEveryFile)
{
	// Seen with its mimeset reading the PNG under the temporary name as 463
	// or 49 zero bytes, 2 to 6 files in 100; the files themselves stay whole.
	if (GetParam() == TestVolume::kFat)
		GTEST_SKIP() << "fusefat 0.1a at times reads a file as zeros while another job"
			" renames files in its directory";
	std::vector<std::string> jobs[2] = {{"addon-host", TEST_HELPER_DIR "/" TEST_ADDON_NAME},
		{"addon-host", TEST_HELPER_DIR "/" TEST_ADDON_NAME}};
	std::vector<std::string> expected;
	for (int i = 0; i < 20; i++) {
		std::string stem = "photo" + std::to_string(i);
		WriteFile(*fVolume / (stem + ".jpg"), PngBytes() + stem);
		jobs[i % 2].push_back(*fVolume / (stem + ".jpg"));
		expected.push_back(stem + ".png");
	}
	std::sort(expected.begin(), expected.end());
	ProgramRun runs[2];
	std::thread first([&] { runs[0] = Run(jobs[0]); });
	runs[1] = Run(jobs[1]);
	first.join();
	std::string reports;
	for (int i = 0; i < 10; i++)
		reports += kNoType;
	EXPECT_EQ(runs[0].out, reports);
	EXPECT_EQ(runs[1].out, reports);
	EXPECT_EQ(Names(), expected);
}

// What the volume saw made and removed in the directory, by name.
class DirectoryWatch {
public:
	explicit DirectoryWatch(const std::string& path)
		:
		fFd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
	{
		inotify_add_watch(fFd, path.c_str(), IN_CREATE | IN_DELETE);
	}

	~DirectoryWatch() { close(fFd); }

	// How many times each kind of event came for `name` so far.
	std::pair<int, int> MadeAndRemoved(const std::string& name)
	{
		alignas(inotify_event) char buffer[65536];
		for (ssize_t got; (got = read(fFd, buffer, sizeof(buffer))) > 0;) {
			for (char* at = buffer; at < buffer + got;) {
				auto* event = reinterpret_cast<inotify_event*>(at);
				if (event->len > 0 && name == event->name)
					((event->mask & IN_CREATE) != 0 ? fMade : fRemoved)++;
				at += sizeof(inotify_event) + event->len;
			}
		}
		return {fMade, fRemoved};
	}

private:
	int fFd;
	int fMade = 0;
	int fRemoved = 0;
};

// Making a file is what a FAT volume is slowest at: a job makes the record
// beside its files once in a directory, not once a file, and removes it at
// its end.
TEST_P(VolumeTest, AJobMakesTheRecordBesideItsFilesOnce)
{
	if (fVolume->KeepsAttributes())
		GTEST_SKIP() << "the record is the file's attribute there";
	std::vector<std::string> job = {"addon-host", TEST_HELPER_DIR "/" TEST_ADDON_NAME};
	std::vector<std::string> expected;
	for (int i = 0; i < 5; i++) {
		std::string stem = "photo" + std::to_string(i);
		WriteFile(*fVolume / (stem + ".jpg"), PngBytes());
		job.push_back(*fVolume / (stem + ".jpg"));
		expected.push_back(stem + ".png");
	}
	DirectoryWatch watch(fVolume->Path());
	ProgramRun run = Run(job);
	EXPECT_EQ(run.out, kNoType + kNoType + kNoType + kNoType + kNoType);
	EXPECT_EQ(Names(), expected);
	EXPECT_EQ(watch.MadeAndRemoved(kSidecar), std::make_pair(1, 1));
}

TEST_P(VolumeTest, AnInterruptedCorrectionSurvivesAPowerCut)
{
	InterruptedCorrection killed;
	WriteFile(*fVolume / "holiday.jpg", PngBytes());
	ASSERT_TRUE(killed.Run(*fVolume / "holiday.jpg", fVolume->Environment()))
		<< "the detector never ran";
	ASSERT_TRUE(fVolume->PowerCut()) << fVolume->Unavailable();
	std::vector<std::string> left = {kTemp};
	if (!fVolume->KeepsAttributes())
		left.insert(left.begin(), kSidecar);
	ASSERT_EQ(Names(), left);

	WriteFile(*fVolume / "invoice", PdfBytes());
	ProgramRun run = Run({"addon-host", TEST_HELPER_DIR "/" TEST_ADDON_NAME, *fVolume / "invoice"});
	EXPECT_EQ(run.out, kNoType + "Recovered \"holiday.jpg\" from an interrupted correction.\n") << run.err;
	EXPECT_EQ(Names(), (std::vector<std::string>{"holiday.jpg", "invoice.pdf"}));
	EXPECT_EQ(ReadFile(*fVolume / "holiday.jpg"), PngBytes());
}

INSTANTIATE_TEST_SUITE_P(Volumes, VolumeTest,
	::testing::Values(TestVolume::kSeam, TestVolume::kFat, TestVolume::kExfat,
		TestVolume::kNtfs),
	[](const ::testing::TestParamInfo<TestVolume::Kind>& info) {
		return TestVolume::Name(info.param);
	});

}  // namespace
