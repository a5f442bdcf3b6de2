// Corrections cut short: a file left under the temporary name by a killed
// correction goes back to its recorded name, and only such a file does.
#include "TestFiles.h"

#include "tw.h"

#include <Entry.h>
#include <File.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

using namespace testing_files;

namespace {

const std::string kTemp = ".Tailwright-TempFile";
const std::string kNoType = "file.GetAttrInfo(BEOS:TYPE)B_ENTRY_NOT_FOUND \n";

std::string CorrectInProcess(const std::string& path)
{
	entry_ref ref;
	EXPECT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK);
	BEntry entry(&ref, false);
	BFile file(&ref, B_READ_WRITE);
	BString name(ref.name);
	BString oldType("");
	return CaptureStdout([&] { Tailwright(&file, &entry, &name, &oldType); });
}

void PlaceLeftover(const ScratchDirectory& directory, const std::string& recordedName)
{
	WriteFile(directory / kTemp, JpegBytes());
	SetRawAttribute(directory / kTemp, "Tailwright:OldName", recordedName + '\0');
}

TEST(Recovery, ALeftoverGoesBackToItsNameAndTheFileAtHandIsCorrected)
{
	ScratchDirectory directory;
	WriteFile(directory / "holiday.jpg", PngBytes());
	PlaceLeftover(directory, "photo.jpeg");
	EXPECT_EQ(CorrectInProcess(directory / "holiday.jpg"),
		"Recovered \"photo.jpeg\" from an interrupted correction.\n");
	EXPECT_EQ(directory.Names(), (std::vector<std::string>{"holiday.png", "photo.jpeg"}));
	EXPECT_EQ(ReadFile(directory / "photo.jpeg"), JpegBytes());
	for (const char* leaf : {"holiday.png", "photo.jpeg"})
		EXPECT_EQ(RawAttribute(directory / leaf, "Tailwright:OldName"), "<none>") << leaf;
}

TEST(Recovery, OnlyAnUnheldLeftoverWhoseNameIsFreeIsTouched)
{
	const std::string taken = "entry->Rename(.Tailwright-TempFile) B_FILE_EXISTS \n";
	const struct { const char* what; bool record; bool held; bool nameTaken;
		std::string printed; } table[] = {
		{"somebody's own file", false, false, false, taken},
		{"a live correction", true, true, false, taken},
		{"its name is taken", true, false, true, "An interrupted correction left a file as "
			".Tailwright-TempFile; its name \"photo.jpeg\" is taken, so it stays there.\n" + taken},
	};
	for (const auto& row : table) {
		SCOPED_TRACE(row.what);
		ScratchDirectory directory;
		WriteFile(directory / "holiday.jpg", PngBytes());
		if (row.record)
			PlaceLeftover(directory, "photo.jpeg");
		else
			WriteFile(directory / kTemp, JpegBytes());
		if (row.nameTaken)
			WriteFile(directory / "photo.jpeg", "another photo");
		BFile live;
		if (row.held) {
			ASSERT_EQ(live.SetTo((directory / kTemp).c_str(), B_READ_WRITE), B_OK);
			ASSERT_EQ(live.Lock(), B_OK);
		}
		std::vector<std::string> before = directory.Names();
		EXPECT_EQ(CorrectInProcess(directory / "holiday.jpg"), row.printed);
		EXPECT_EQ(directory.Names(), before);
		EXPECT_EQ(ReadFile(directory / kTemp), JpegBytes());
		EXPECT_EQ(RawAttribute(directory / "holiday.jpg", "Tailwright:OldName"), "<none>");
	}
}

// A copy of the program without its mimeset, so that a stand-in detector
// found on PATH runs instead: one that blocks until the test kills it all.
class KilledCorrection : public ::testing::Test {
protected:
	void SetUp() override
	{
		CopyPrograms(fPrefix.Path(), {"Tailwright", "addon-host"});
		std::filesystem::create_directories(fPrefix / "detector");
		mkfifo((fPrefix / "never").c_str(), 0600);
		WriteFile(fPrefix / "detector/mimeset", "#!/bin/sh\n: > \"" + fPrefix / "started"
			+ "\"\nexec cat \"" + fPrefix / "never" + "\"\n");
		chmod((fPrefix / "detector/mimeset").c_str(), 0755);
	}

	// Starts the add-on on `path` in a process group of its own, waits until
	// the detector runs, and kills the whole group.
	void CorrectAndKill(const std::string& path)
	{
		std::vector<std::string> argv = {fPrefix / "bin/addon-host", fPrefix / "bin/Tailwright", path};
		std::vector<std::string> variables = changed_environment({
			"PATH=" + fPrefix / "detector" + ":/usr/bin:/bin", "XDG_CONFIG_HOME=" + fPrefix.Path()});
		std::vector<char*> args = pointers(argv);
		std::vector<char*> envp = pointers(variables);
		pid_t child = fork();
		if (child == 0) {
			setpgid(0, 0);
			int null = open("/dev/null", O_RDWR);
			dup2(null, STDOUT_FILENO);
			dup2(null, STDERR_FILENO);
			execve(args[0], args.data(), envp.data());
			_exit(127);
		}
		setpgid(child, child);
		auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
		while (!Exists(fPrefix / "started") && std::chrono::steady_clock::now() < deadline)
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		kill(-child, SIGKILL);
		int status;
		waitpid(child, &status, 0);
		ASSERT_TRUE(Exists(fPrefix / "started")) << "the detector never ran";
	}

	ScratchDirectory fPrefix;
	ScratchDirectory fFiles;
};

TEST_F(KilledCorrection, TheNextCorrectionPutsTheFileBack)
{
	WriteFile(fFiles / "holiday.jpg", PngBytes());
	CorrectAndKill(fFiles / "holiday.jpg");
	ASSERT_EQ(fFiles.Names(), std::vector<std::string>{kTemp});
	EXPECT_EQ(RawAttribute(fFiles / kTemp, "Tailwright:OldName"), std::string("holiday.jpg") + '\0');

	WriteFile(fFiles / "invoice", PdfBytes());
	ProgramRun run = RunProgram({TEST_BIN_DIR "/addon-host", TEST_BIN_DIR "/Tailwright",
		fFiles / "invoice"}, {"XDG_CONFIG_HOME=" + fPrefix.Path()});
	EXPECT_EQ(run.out, kNoType + "Recovered \"holiday.jpg\" from an interrupted correction.\n");
	EXPECT_EQ(fFiles.Names(), (std::vector<std::string>{"holiday.jpg", "invoice.pdf"}));
	EXPECT_EQ(ReadFile(fFiles / "holiday.jpg"), PngBytes());
}

}  // namespace
