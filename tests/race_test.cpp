// Races: several add-on runs correcting one directory at once, and refs
// whose files or directories change under them. Nothing is lost, replaced or
// left behind, every failure is said, and nothing is renamed but the file a
// ref named.
#include "InProcessCorrection.h"
#include "ScopedVariable.h"
#include "TestFiles.h"

#include "CorrectionEngine.h"
#include "JobHandler.h"

#include <Entry.h>
#include <Message.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <thread>

using namespace testing_files;
namespace fs = std::filesystem;

namespace {

const std::string kNoType = "file.GetAttrInfo(BEOS:TYPE)B_ENTRY_NOT_FOUND \n";

// A file of the race: its content and type, the name it starts with and the
// one its content asks for.
struct RaceFile {
	std::string content;
	std::string type;
	std::string misnamed;
	std::string corrected;
};

// Distinct files of four formats, each misnamed. A trailer after the data
// makes each one unique; the formats ignore it and so does detection. Two
// pairs want each other's names, so neither can ever move.
std::vector<RaceFile> RaceFiles(int count)
{
	const struct { std::string content; const char* type; const char* wrong; const char* right; }
	formats[] = {
		{PngBytes(), "image/png", ".jpg", ".png"},
		{JpegBytes(), "image/jpeg", ".png", ".jpg"},
		{PdfBytes(), "application/pdf", ".txt", ".pdf"},
		{ZipBytes(), "application/zip", "", ".zip"},
	};
	std::vector<RaceFile> files;
	for (int i = 0; i < count; i++) {
		const auto& format = formats[i % 4];
		std::string stem = "file" + std::to_string(i);
		files.push_back({format.content + "\ntrailer " + std::to_string(i) + "\n", format.type,
			stem + format.wrong, stem + format.right});
	}
	for (int pair = 0; pair < 2; pair++) {
		std::string stem = "clash" + std::to_string(pair);
		std::string trailer = "\nclash trailer " + std::to_string(pair) + "\n";
		files.push_back({PngBytes() + trailer, "image/png", stem + ".jpg", stem + ".png"});
		files.push_back({JpegBytes() + trailer, "image/jpeg", stem + ".png", stem + ".jpg"});
	}
	return files;
}

// What one run printed, report by report; false when it printed anything
// else. A job ends at the first file it cannot open, so that report comes
// last if at all.
bool ParseReports(const std::string& out, std::map<std::string, int>* counts)
{
	static const char* const known[] = {
		// A file no correction has typed yet.
		"file.GetAttrInfo(BEOS:TYPE)B_ENTRY_NOT_FOUND \n",
		// Its type was removed by another correction between the two reads.
		"file.ReadAttr(BEOS:TYPE)B_ENTRY_NOT_FOUND \n",
		// Another correction holds the file, or the directory's temporary name.
		"file->Lock() B_BUSY \n",
		"entry->Rename(.Tailwright-TempFile) B_FILE_EXISTS \n",
		// Another correction renamed it after it was opened.
		"entry->Rename(.Tailwright-TempFile) B_ENTRY_NOT_FOUND \n",
		// A clash: the name its content asks for is taken.
		"entry->Rename(newName)B_FILE_EXISTS \n",
		// Renamed by another correction before this job came to it.
		"file.SetTo(&ref)B_ENTRY_NOT_FOUND \n",
	};
	size_t at = 0;
	while (at < out.size()) {
		const char* matched = nullptr;
		for (const char* report : known) {
			if (out.compare(at, strlen(report), report) == 0)
				matched = report;
		}
		if (matched == nullptr)
			return false;
		(*counts)[matched]++;
		at += strlen(matched);
		if (strncmp(matched, "file.SetTo", 10) == 0 && at != out.size())
			return false;
	}
	return true;
}

ProgramRun AddonHost(const std::vector<std::string>& paths, const std::string& settings)
{
	std::vector<std::string> argv = {TEST_HELPER_DIR "/addon-host",
		TEST_HELPER_DIR "/" TEST_ADDON_NAME};
	argv.insert(argv.end(), paths.begin(), paths.end());
	return RunProgram(argv, {"DISPLAY", "TAILWRIGHT_FAULTS", "XDG_CONFIG_HOME=" + settings}, 50);
}

bool IsClash(const RaceFile& file)
{
	return file.misnamed.compare(0, 5, "clash") == 0;
}

class Race : public ::testing::Test {
protected:
	static const int kRuns = 8;

	void SetUp() override
	{
		fFiles = RaceFiles(400);
		for (const RaceFile& file : fFiles) {
			WriteFile(fDirectory / file.misnamed, file.content);
			fByContent[file.content] = &file;
		}
		ASSERT_EQ(fByContent.size(), fFiles.size()) << "the files are not distinct";
	}

	// The paths of the files still under their old names.
	std::vector<std::string> Misnamed() const
	{
		std::vector<std::string> paths;
		for (const RaceFile& file : fFiles) {
			if (Exists(fDirectory / file.misnamed))
				paths.push_back(fDirectory / file.misnamed);
		}
		return paths;
	}

	// Runs kRuns add-on runs at once over `paths`, each starting at its own
	// part of the list, so that they overlap everywhere and every file is
	// tried by one of them; adds up what they reported.
	void RunAtOnce(const std::vector<std::string>& paths, std::map<std::string, int>* reports)
	{
		std::vector<ProgramRun> runs(kRuns);
		std::vector<std::thread> threads;
		for (int run = 0; run < kRuns; run++) {
			std::vector<std::string> job;
			for (size_t i = 0; i < paths.size(); i++)
				job.push_back(paths[(i + run * paths.size() / kRuns) % paths.size()]);
			threads.emplace_back([this, &runs, run, job] {
				runs[run] = AddonHost(job, fSettings.Path());
			});
		}
		for (std::thread& thread : threads)
			thread.join();
		for (int run = 0; run < kRuns; run++) {
			SCOPED_TRACE("run " + std::to_string(run));
			EXPECT_EQ(runs[run].exitStatus, 0);
			EXPECT_EQ(runs[run].err, "");
			EXPECT_TRUE(ParseReports(runs[run].out, reports)) << runs[run].out;
		}
	}

	// Every file once, under its old or its new name, its content unchanged,
	// with no record left on it, and no temporary name.
	void ExpectEveryFileOnce()
	{
		std::set<const RaceFile*> seen;
		for (const std::string& name : fDirectory.Names()) {
			auto found = fByContent.find(ReadFile(fDirectory / name));
			ASSERT_NE(found, fByContent.end()) << name << " holds content that was never there";
			const RaceFile* file = found->second;
			EXPECT_TRUE(seen.insert(file).second) << name << " is there twice";
			EXPECT_TRUE(name == file->misnamed || name == file->corrected) << name;
			EXPECT_EQ(RawAttribute(fDirectory / name, "Tailwright:OldName"), "<none>") << name;
		}
		EXPECT_EQ(seen.size(), fFiles.size());
		EXPECT_FALSE(Exists(fDirectory / kTempName));
	}

	ScratchDirectory fDirectory;
	ScratchDirectory fSettings;  // empty: style 0
	std::vector<RaceFile> fFiles;
	std::map<std::string, const RaceFile*> fByContent;
};

// One temporary name per directory lets one correction through at a time;
// the others give way, say so, and leave their file for the next round.
TEST_F(Race, EightAddonRunsAtOnceOverOneDirectoryLoseNothing)
{
	const size_t kClashes = 4;
	std::vector<std::string> misnamed = Misnamed();
	for (int round = 1; misnamed.size() > kClashes; round++) {
		SCOPED_TRACE("round " + std::to_string(round));
		ASSERT_LE(round, 100) << "the runs keep failing";
		std::map<std::string, int> reports;
		RunAtOnce(misnamed, &reports);
		ExpectEveryFileOnce();
		std::vector<std::string> left = Misnamed();
		// A file is left only by a correction that said why it gave way.
		EXPECT_LE(left.size() - kClashes, static_cast<size_t>(reports["file->Lock() B_BUSY \n"]
			+ reports["entry->Rename(.Tailwright-TempFile) B_FILE_EXISTS \n"]));
		if (HasFailure())
			return;
		misnamed = left;
	}
	for (const RaceFile& file : fFiles) {
		std::string expected = IsClash(file) ? file.misnamed : file.corrected;
		EXPECT_EQ(ReadFile(fDirectory / expected), file.content) << expected;
		EXPECT_EQ(RawAttribute(fDirectory / expected, "BEOS:TYPE"), file.type + '\0') << expected;
	}
	// The clashes stay, and say why.
	std::map<std::string, int> reports;
	ProgramRun last = AddonHost(misnamed, fSettings.Path());
	EXPECT_TRUE(ParseReports(last.out, &reports)) << last.out;
	EXPECT_EQ(reports["entry->Rename(newName)B_FILE_EXISTS \n"], 4);
	ExpectEveryFileOnce();
}

// Two jobs in one directory, each over its own half: each correction waits
// for the other's to give the temporary name back, so every file is done.
TEST(TwoJobs, InOneDirectoryBothFinishEveryFile)
{
	ScratchDirectory directory;
	ScratchDirectory settings;
	std::vector<RaceFile> files = RaceFiles(60);
	files.resize(60);
	std::vector<std::string> halves[2];
	for (size_t i = 0; i < files.size(); i++) {
		WriteFile(directory / files[i].misnamed, files[i].content);
		halves[i % 2].push_back(directory / files[i].misnamed);
	}
	ProgramRun runs[2];
	std::thread first([&] { runs[0] = AddonHost(halves[0], settings.Path()); });
	runs[1] = AddonHost(halves[1], settings.Path());
	first.join();
	std::string reports;
	for (size_t i = 0; i < files.size() / 2; i++)
		reports += kNoType;
	for (const ProgramRun& run : runs) {
		EXPECT_EQ(run.out, reports);
		EXPECT_EQ(run.err, "");
	}
	std::vector<std::string> expected;
	for (const RaceFile& file : files)
		expected.push_back(file.corrected);
	std::sort(expected.begin(), expected.end());
	EXPECT_EQ(directory.Names(), expected);
}

// A job of refs made before something changes under them; HandleRefs runs
// in this process with the real mimeset.
class RefRace : public ::testing::Test {
protected:
	// An empty "files" and "elsewhere" under the scratch root.
	void Reset()
	{
		for (const auto& entry : fs::directory_iterator(fRoot.Path()))
			fs::remove_all(entry.path());
		fs::create_directory(fRoot / "files");
		fs::create_directory(fRoot / "elsewhere");
	}

	std::string Files(const std::string& leaf) const { return fRoot / ("files/" + leaf); }

	void AddRefs(BMessage* job, const std::vector<std::string>& leaves)
	{
		for (const std::string& leaf : leaves) {
			WriteFile(Files(leaf), PngBytes() + leaf);
			entry_ref ref;
			ASSERT_EQ(get_ref_for_path(Files(leaf).c_str(), &ref), B_OK);
			job->AddRef("refs", &ref);
		}
		AddStyle(job, CorrectionStyle::kCorrectOrAdd);
	}

	// Every file under the scratch root, as relative path -> content; a link
	// shows as "-> target".
	std::map<std::string, std::string> Tree() const
	{
		std::map<std::string, std::string> tree;
		for (const auto& entry : fs::recursive_directory_iterator(fRoot.Path())) {
			std::string relative = entry.path().lexically_relative(fRoot.Path()).string();
			if (entry.is_symlink())
				tree[relative] = "-> " + fs::read_symlink(entry.path()).string();
			else if (entry.is_regular_file())
				tree[relative] = ReadFile(entry.path());
		}
		return tree;
	}

	ScratchDirectory fRoot;
};

TEST_F(RefRace, ChangesBetweenTheRefAndTheOpeningEndTheJobUntouched)
{
	const struct {
		const char* what;
		std::function<void(const fs::path& root)> change;
		std::string printed;
		int refsLeft;
	} table[] = {
		{"directory moved", [](const fs::path& root) {
			fs::rename(root / "files", root / "moved");
		}, "path.SetTo(&ref)B_ENTRY_NOT_FOUND \n", 2},
		{"directory replaced by another of the same name", [](const fs::path& root) {
			fs::rename(root / "files", root / "old");
			fs::create_directory(root / "files");
			WriteFile(root / "files/a.jpg", PngBytes() + "the new a.jpg");
		}, "path.SetTo(&ref)B_ENTRY_NOT_FOUND \n", 2},
		// The first file is corrected, the job ends at the second.
		{"file deleted", [](const fs::path& root) {
			fs::remove(root / "files/b.jpg");
		}, kNoType + "file.SetTo(&ref)B_ENTRY_NOT_FOUND \n", 1},
		// A link is never opened in the file's stead. Its status (a link
		// limit) has no name in the report, so the label stands alone.
		{"file swapped for a link", [](const fs::path& root) {
			fs::rename(root / "files/a.jpg", root / "elsewhere/a.jpg");
			fs::create_symlink(root / "elsewhere/a.jpg", root / "files/a.jpg");
		}, "file.SetTo(&ref)", 2},
	};
	for (const auto& row : table) {
		SCOPED_TRACE(row.what);
		Reset();
		BMessage job(kMsgRefs);
		AddRefs(&job, {"a.jpg", "b.jpg"});
		row.change(fRoot.Path());
		std::map<std::string, std::string> before = Tree();
		if (row.refsLeft == 1) {
			before["files/a.png"] = before["files/a.jpg"];
			before.erase("files/a.jpg");
		}
		EXPECT_EQ(CaptureStdout([&] { HandleRefs(&job); }), row.printed);
		EXPECT_EQ(Tree(), before);
		type_code type;
		int32 count = 0;
		job.GetInfo("refs", &type, &count);
		EXPECT_EQ(count, row.refsLeft);
	}
}

// Changes after HandleRefs opened the file and before the engine renames it:
// the engine holds the open file and renames only an entry that is still it.
TEST_F(RefRace, ChangesAfterTheOpeningLeaveOnlyTheNamedFileRenamed)
{
	const struct {
		const char* what;
		std::function<void(const fs::path& root)> change;
		std::string printed;
		// Where the opened file is afterwards, and what else is there.
		std::map<std::string, std::string> after;
	} table[] = {
		{"file swapped for a link", [](const fs::path& root) {
			fs::rename(root / "files/a.jpg", root / "elsewhere/a.jpg");
			fs::create_symlink(root / "elsewhere/a.jpg", root / "files/a.jpg");
		}, "entry->Rename(.Tailwright-TempFile) B_ENTRY_NOT_FOUND \n",
			{{"elsewhere/a.jpg", PngBytes() + "a.jpg"}, {"files/a.jpg", "-> "}}},
		{"file swapped for another file", [](const fs::path& root) {
			fs::rename(root / "files/a.jpg", root / "elsewhere/a.jpg");
			WriteFile(root / "files/a.jpg", JpegBytes());
		}, "entry->Rename(.Tailwright-TempFile) B_ENTRY_NOT_FOUND \n",
			{{"elsewhere/a.jpg", PngBytes() + "a.jpg"}, {"files/a.jpg", JpegBytes()}}},
		{"file deleted", [](const fs::path& root) {
			fs::rename(root / "files/a.jpg", root / "elsewhere/a.jpg");
		}, "entry->Rename(.Tailwright-TempFile) B_ENTRY_NOT_FOUND \n",
			{{"elsewhere/a.jpg", PngBytes() + "a.jpg"}}},
		// The entry holds its directory open, not its path: the file is
		// corrected where the directory went.
		{"directory moved", [](const fs::path& root) {
			fs::rename(root / "files", root / "moved");
		}, "", {{"moved/a.png", PngBytes() + "a.jpg"}}},
	};
	for (const auto& row : table) {
		SCOPED_TRACE(row.what);
		Reset();
		WriteFile(Files("a.jpg"), PngBytes() + "a.jpg");
		SetRawAttribute(Files("a.jpg"), "BEOS:TYPE", std::string("image/png") + '\0');
		Correction result = CorrectInProcess(Files("a.jpg"), "image/png",
			[&] { row.change(fRoot.Path()); });
		EXPECT_EQ(result.printed, row.printed);
		std::map<std::string, std::string> after = row.after;
		if (after.count("files/a.jpg") && after["files/a.jpg"] == "-> ")
			after["files/a.jpg"] += (fRoot / "elsewhere/a.jpg");
		EXPECT_EQ(Tree(), after);
		for (const auto& [path, content] : after) {
			if (content.compare(0, 3, "-> ") != 0)
				EXPECT_EQ(RawAttribute(fRoot / path, "Tailwright:OldName"), "<none>") << path;
		}
		// The file held open keeps the type it had when nothing was done to it.
		if (row.printed != "")
			EXPECT_EQ(RawAttribute(fRoot / "elsewhere/a.jpg", "BEOS:TYPE"),
				std::string("image/png") + '\0');
	}
}

// Changes while the file bears the temporary name, made by a stand-in
// detector: what then bears that name is left alone, and so is the file.
TEST_F(RefRace, ChangesDuringDetectionLeaveTheStrangerAlone)
{
	const struct { const char* what; std::string swap; std::string stranger; } table[] = {
		{"a link", "ln -s \"$moved\" \"$1\"", "-> "},
		{"another file", "printf stranger > \"$1\"", "stranger"},
	};
	ScratchDirectory detector;
	const char* searchPath = getenv("PATH");
	// Before the platform's own mimeset: a PATH that names its directory keeps its order.
	std::string tools = fs::canonical(TEST_HELPER_DIR);
	ScopedVariable path("PATH", (detector.Path() + ":" + tools + ":"
		+ (searchPath != nullptr ? searchPath : "")).c_str());
	for (const auto& row : table) {
		SCOPED_TRACE(row.what);
		Reset();
		std::string moved = fRoot / "elsewhere/a.jpg";
		WriteFile(detector / "mimeset", "#!/bin/sh\nmoved=\"" + moved + "\"\nmv \"$1\" \"$moved\" && "
			+ row.swap + "\n");
		chmod((detector / "mimeset").c_str(), 0755);
		WriteFile(Files("a.jpg"), PngBytes());
		SetRawAttribute(Files("a.jpg"), "BEOS:TYPE", std::string("image/png") + '\0');
		BMessage job(kMsgRefs);
		AddStyle(&job, CorrectionStyle::kCorrectOrAdd);
		entry_ref ref;
		ASSERT_EQ(get_ref_for_path(Files("a.jpg").c_str(), &ref), B_OK);
		job.AddRef("refs", &ref);
		EXPECT_EQ(CaptureStdout([&] { HandleRefs(&job); }), kNoType
			+ "mimeset couldn't assign a filetype, reverting to the old one."
			"entry->Rename(newName)B_ENTRY_NOT_FOUND \n");
		std::string stranger = row.stranger == "-> " ? "-> " + moved : row.stranger;
		EXPECT_EQ(Tree(), (std::map<std::string, std::string>{
			{"elsewhere/a.jpg", PngBytes()}, {std::string("files/") + kTempName, stranger}}));
		EXPECT_EQ(RawAttribute(moved, "Tailwright:OldName"), "<none>");
		EXPECT_EQ(RawAttribute(moved, "BEOS:TYPE"), std::string("image/png") + '\0');
	}
}

}  // namespace
