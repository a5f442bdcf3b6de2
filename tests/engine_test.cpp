// The correction engine on real files with real attributes and the real
// mimeset: the extension rule, how mimeset is started, the status report,
// and each way a correction can end.
#include "CorrectionCases.h"
#include "InProcessCorrection.h"
#include "ScopedVariable.h"
#include "TestFiles.h"

#include "CorrectionEngine.h"
#include "ExtensionRule.h"
#include "JobObserver.h"
#include "StatusReport.h"

#include <Node.h>
#include <SystemCalls.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <filesystem>

using namespace testing_files;

TEST(ExtensionRule, SplitsNamesAsTheTableSays)
{
	const struct { const char* name; bool has; const char* stem; } table[] = {
		{"photo.jpeg", true, "photo"},
		{"movie.mpeg4", true, "movie"},
		{"photo.backup", false, "photo.backup"},
		{"archive.tar.gz", true, "archive.tar"},
		{"notes.", true, "notes"},
		{".profile", false, ".profile"},
		{".abc", true, ""},
		{"README", false, "README"},
		{"", false, ""},
		{"a.b.c.d", true, "a.b.c"},
		{"x.", true, "x"},
		{".", true, ""},
		// What follows the last dot holds a space: part of the name.
		{"Dr. Who", false, "Dr. Who"},
		{"Vol. 2", false, "Vol. 2"},
		{"a. b.c", true, "a. b"},
	};
	for (const auto& row : table) {
		BString name(row.name);
		EXPECT_EQ(HasExtension(&name), row.has) << row.name;
		EXPECT_STREQ(name.String(), row.name) << "HasExtension changed the name";
		RemoveExtension(&name);
		EXPECT_STREQ(name.String(), row.stem) << row.name;
	}
}

// mimeset is started by the engine's own process, with the file's path as
// its one argument, byte for byte: a stand-in found first on PATH writes
// down its parent and its arguments. The path's directory holds the bytes a
// shell would read as syntax.
TEST(EngineStart, MimesetGetsThePathAsItsOneArgumentFromTheEngine)
{
	const char* const directories[] = {
		"plain name",
		"a\"quote\" and 'single'",
		"$HOME ${PATH} $(id)",
		"`id` back`quote",
		"back\\slash\\",
		"new\nline",
		"-n",
		"--help",
		"*?[glob]~ ;|&<>",
		"invalid \xff\xfe utf-8",
	};
	ScratchDirectory standIn;
	ScratchDirectory files;
	WriteFile(standIn / "mimeset", "#!/bin/sh\n{ printf '%s\\n' \"$PPID\"; printf '%s\\0' \"$@\"; }"
		" >'" + standIn / "started" + "'\n");
	chmod((standIn / "mimeset").c_str(), 0755);
	const char* path = getenv("PATH");
	ScopedVariable standInFirst("PATH", (standIn.Path() + ":" + std::filesystem::canonical(
		TEST_HELPER_DIR).string() + ":" + (path != nullptr ? path : "")).c_str());
	for (const char* directory : directories) {
		SCOPED_TRACE(directory);
		std::filesystem::create_directory(files / directory);
		WriteFile(files / directory + "/holiday.jpg", PngBytes());
		CorrectInProcess(files / directory + "/holiday.jpg", "image/png");
		EXPECT_EQ(ReadFile(standIn / "started"), std::to_string(getpid()) + "\n" + files
			/ directory + "/" + kTempName + std::string(1, '\0'));
	}
}

TEST(ErrorCheck, PrintsLabelAndStatusName)
{
	const struct { const char* label; status_t status; const char* printed; } table[] = {
		{"file.SetTo(&ref)", B_ENTRY_NOT_FOUND, "file.SetTo(&ref)B_ENTRY_NOT_FOUND \n"},
		{"entry->Rename(.Tailwright-TempFile) ", B_FILE_EXISTS,
			"entry->Rename(.Tailwright-TempFile) B_FILE_EXISTS \n"},
		{"mime.SetTo(newType)", B_OK, "mime.SetTo(newType)B_OK \n"},
		{"x", B_ERROR, "xB_ERROR \n"},
		{"unlisted", B_IO_ERROR, "unlisted"},
		{"", B_PERMISSION_DENIED, "B_PERMISSION_DENIED \n"},
		{"", B_LINK_LIMIT, ""},
		{"100% %s %n", B_NAME_NOT_FOUND, "100% %s %nB_NAME_NOT_FOUND \n"},
	};
	for (const auto& row : table) {
		std::string printed = CaptureStdout([&] { error_check(row.label, row.status); });
		EXPECT_EQ(printed, row.printed);
	}
}

TEST(ErrorCheck, NamesEveryCodeOfTheTable)
{
	const struct { status_t status; const char* name; } table[] = {
		{0, "B_OK"}, {-1, "B_ERROR"}, {(status_t)0x80006003, "B_ENTRY_NOT_FOUND"},
		{(status_t)0x80006000, "B_FILE_ERROR"}, {(status_t)0x8000000F, "B_NOT_ALLOWED"},
		{(status_t)0x80006007, "B_DEVICE_FULL"}, {(status_t)0x80000000, "B_NO_MEMORY"},
		{(status_t)0x80000005, "B_BAD_VALUE"}, {(status_t)0x8000000E, "B_BUSY"},
		{(status_t)0x8000000D, "B_NO_INIT"}, {(status_t)0x80000002, "B_PERMISSION_DENIED"},
		{(status_t)0x80006002, "B_FILE_EXISTS"}, {(status_t)0x80000003, "B_BAD_INDEX"},
		{(status_t)0x80000004, "B_BAD_TYPE"}, {(status_t)0x80000007, "B_NAME_NOT_FOUND"},
	};
	for (const auto& row : table) {
		std::string printed = CaptureStdout([&] { error_check("", row.status); });
		EXPECT_EQ(printed, std::string(row.name) + " \n");
	}
}

class EngineTest : public ::testing::Test {
protected:
	void TearDown() override { sys::ClearFaults(); }

	std::string Place(const std::string& leaf, const std::string& content)
	{
		WriteFile(fDirectory / leaf, content);
		return fDirectory / leaf;
	}

	// The engine on `leaf` of the scratch directory, given `oldType`.
	Correction Correct(const std::string& leaf, const char* oldType,
		const std::function<void()>& beforeEngine = {})
	{
		return CorrectInProcess(fDirectory / leaf, oldType, beforeEngine);
	}

	ScratchDirectory fDirectory;
};

TEST_F(EngineTest, GivesEachFileThePreferredExtensionOfItsContent)
{
	for (const CorrectionCase& row : ReadCorrectionCases("preferred-extension.txt")) {
		SCOPED_TRACE(row.where);
		Place(row.given, row.content);
		Correction result = Correct(row.given, "");
		EXPECT_EQ(result.printed, "");
		EXPECT_EQ(result.finalName, row.expected);
		std::string renamed = fDirectory / row.expected;
		EXPECT_EQ(RawAttribute(renamed, "BEOS:TYPE"), row.type + '\0');
		EXPECT_EQ(ReadFile(renamed), row.content) << "content changed";
		EXPECT_EQ(RawAttribute(renamed, "Tailwright:OldName"), "<none>");
		EXPECT_EQ(fDirectory.Names(), std::vector<std::string>{row.expected});
		std::filesystem::remove(renamed);
	}
}

TEST_F(EngineTest, TemporaryNameTakenChangesNothing)
{
	std::string path = Place("holiday.jpg", PngBytes());
	SetRawAttribute(path, "BEOS:TYPE", std::string("image/jpeg") + '\0');
	Place(".Tailwright-TempFile", "somebody's own file");
	Correction result = Correct("holiday.jpg", "image/jpeg");
	EXPECT_EQ(result.printed, "entry->Rename(.Tailwright-TempFile) B_FILE_EXISTS \n");
	EXPECT_EQ(result.finalName, "holiday.jpg");
	EXPECT_EQ(RawAttribute(path, "BEOS:TYPE"), std::string("image/jpeg") + '\0');
	EXPECT_EQ(ReadFile(fDirectory / ".Tailwright-TempFile"), "somebody's own file");
}

TEST_F(EngineTest, NewNameTakenRestoresTheOldNameKeepingTheDetectedType)
{
	Place("holiday.jpg", PngBytes());
	Place("holiday.png", "already here");
	Correction result = Correct("holiday.jpg", "image/jpeg");
	EXPECT_EQ(result.printed, "entry->Rename(newName)B_FILE_EXISTS \n");
	EXPECT_EQ(result.finalName, "holiday.jpg");
	EXPECT_EQ(RawAttribute(fDirectory / "holiday.jpg", "BEOS:TYPE"), std::string("image/png") + '\0');
	EXPECT_EQ(ReadFile(fDirectory / "holiday.png"), "already here");
	EXPECT_EQ(fDirectory.Names(), (std::vector<std::string>{"holiday.jpg", "holiday.png"}));
}

TEST_F(EngineTest, UndetectableContentFallsBackToTheOldType)
{
	const char* const noType = "file.GetAttrInfo(BEOS:TYPE)B_ENTRY_NOT_FOUND \n"
		"mimeset couldn't assign a filetype, reverting to the old one.";
	const char* const refused = "mime.SetTo(newType)B_BAD_VALUE \n";
	const struct { const char* leaf; std::string content; const char* oldType;
		const char* printedAfter; const char* finalName; const char* written; } table[] = {
		// The old type's first extension is used.
		{"notes", PlainTextBytes(), "text/x-python3", "", "notes.py", "text/x-python3"},
		{"photo", PngBytes(), "image/png", "", "photo.png", "image/png"},
		// Content of no format under a type whose rules it does not match: the
		// type was left by other content, and the file counts as untyped.
		{"notes.conf", PlainTextBytes(), "image/png", refused, "notes.conf", ""},
		// No old type: the empty type is refused and the old name comes back.
		{"README", PlainTextBytes(), "", refused, "README", ""},
		// A type the database does not know.
		{"README", PlainTextBytes(), "application/x-unknown-to-the-database",
			"mime.GetFileExtensions(&extensions)B_ENTRY_NOT_FOUND \n", "README",
			"application/x-unknown-to-the-database"},
		// A known type without extensions: back to the old name, nothing said.
		{"README", PlainTextBytes(), "inode/directory", "", "README", "inode/directory"},
	};
	for (const auto& row : table) {
		Place(row.leaf, row.content);
		// mimeset, which reads its faults from the environment, cannot write
		// the type it finds.
		Correction result = Correct(row.leaf, row.oldType,
			[] { setenv("TAILWRIGHT_FAULTS", "fsetxattr=EOPNOTSUPP", 1); });
		unsetenv("TAILWRIGHT_FAULTS");
		EXPECT_EQ(result.printed, std::string(noType) + row.printedAfter) << row.oldType;
		EXPECT_EQ(result.finalName, row.finalName) << row.oldType;
		std::string final = fDirectory / row.finalName;
		// Written back with type code 0 and its NUL: the empty type is one byte.
		EXPECT_EQ(RawAttribute(final, "BEOS:TYPE"), std::string(row.written) + '\0');
		BNode node(final.c_str());
		attr_info info;
		ASSERT_EQ(node.GetAttrInfo("BEOS:TYPE", &info), B_OK);
		EXPECT_EQ(info.type, 0u);
		EXPECT_EQ(fDirectory.Names(), std::vector<std::string>{row.finalName});
		std::filesystem::remove(final);
	}
}

// What the engine tells a job's observer of a file that keeps its name.
class KeptNames : public JobObserver {
public:
	void FileRenamed(const BNode*, const BEntry* entry, const char*) override
	{
		renamed.push_back(entry->Name());
	}

	void FileKept(const char* name, FileOutcome outcome, const char*) override
	{
		kept.emplace_back(name, outcome);
	}

	std::vector<std::string> renamed;
	std::vector<std::pair<std::string, FileOutcome>> kept;
};

// A file whose name stays because it is right is "already right", text
// included; one kept for want of a type says so.
TEST_F(EngineTest, ANameThatIsRightIsSaidToBeSo)
{
	std::string noise;
	for (int i = 0; i < 512; i++)
		noise += static_cast<char>((i * 37) % 256);
	const struct { const char* leaf; std::string content; FileOutcome outcome; } table[] = {
		{"right.png", PngBytes(), FileOutcome::kNameFits},
		// All extension, the right one: given back to itself, nothing renamed.
		{".png", PngBytes(), FileOutcome::kNameFits},
		{"notes.txt", PlainTextBytes(), FileOutcome::kNameFits},
		{"README", PlainTextBytes(), FileOutcome::kNameFits},
		{"notes.conf", PlainTextBytes(), FileOutcome::kNameFits},
		{"notes.mine", PlainTextBytes(), FileOutcome::kNameFits},
		// Text under another format's name, and bytes of no format at all.
		{"notes.png", PlainTextBytes(), FileOutcome::kTypeUnknown},
		{"noise", noise, FileOutcome::kTypeUnknown},
		{"empty", "", FileOutcome::kEmpty},
	};
	for (const auto& row : table) {
		SCOPED_TRACE(row.leaf);
		Place(row.leaf, row.content);
		KeptNames told;
		Correction result = CorrectInProcess(fDirectory / row.leaf, "", {}, &told);
		EXPECT_EQ(result.finalName, row.leaf);
		EXPECT_TRUE(told.renamed.empty());
		EXPECT_EQ(told.kept, (std::vector<std::pair<std::string, FileOutcome>>{
			{row.leaf, row.outcome}}));
		std::filesystem::remove(fDirectory / row.leaf);
	}
}

// Failures that real files do not produce, through the system-call seam.
TEST_F(EngineTest, FailingCallsPutTheOldNameBack)
{
	const struct { const char* what; sys::Call call; int skip; const char* printed; } table[] = {
		// The record's raw value removes a type key first.
		{"type removal", sys::Call::FRemoveXattr, 1,
			"file->RemoveAttr(BEOS:TYPE) B_PERMISSION_DENIED \n"},
		{"no path for the entry", sys::Call::ReadLink, 0, ""},
		// The look at what the volume keeps, two reads of the attribute's
		// info, then the read of its value.
		{"reading the detected type", sys::Call::FGetXattr, 3,
			"file.ReadAttr(BEOS:TYPE)B_PERMISSION_DENIED \n"
			"mimeset couldn't assign a filetype, reverting to the old one."},
	};
	for (const auto& row : table) {
		SCOPED_TRACE(row.what);
		std::string path = Place("holiday.jpg", PngBytes());
		SetRawAttribute(path, "BEOS:TYPE", std::string("image/jpeg") + '\0');
		Correction result = Correct("holiday.jpg", "image/jpeg",
			[&] { sys::InjectFault(row.call, EACCES, row.skip); });
		sys::ClearFaults();
		EXPECT_EQ(result.printed, row.printed);
		EXPECT_EQ(result.finalName, "holiday.jpg");
		EXPECT_EQ(RawAttribute(path, "BEOS:TYPE"), std::string("image/jpeg") + '\0');
		EXPECT_EQ(ReadFile(path), PngBytes());
		EXPECT_EQ(fDirectory.Names(), std::vector<std::string>{"holiday.jpg"});
	}
}
