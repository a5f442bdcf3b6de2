// Failing system calls, one table: full and failing disks on attribute
// writes, renames refused, a rename back that fails, a settings file saved
// onto a full disk or cut short. Faults are armed at the platform's
// system-call seam, in this process for the job and through
// TAILWRIGHT_FAULTS for mimeset, which runs as a process of its own. Each
// row says what is printed and shows every name and content of the
// directory afterwards; then the next correction there proves it is whole.
#include "ScopedVariable.h"
#include "TestFiles.h"

#include "CorrectionEngine.h"
#include "JobHandler.h"

#include <Entry.h>
#include <File.h>
#include <Message.h>
#include <SystemCalls.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <map>

using namespace testing_files;

namespace {

const std::string kNoType = "file.GetAttrInfo(BEOS:TYPE)B_ENTRY_NOT_FOUND \n";
const std::string kReverting = "mimeset couldn't assign a filetype, reverting to the old one.";

std::string Typed(const char* type)
{
	return std::string(type) + '\0';
}

// The settings file as the window writes it, every save replacing it whole.
void SaveSettings(const std::string& directory, CorrectionStyle style)
{
	BMessage settings;
	settings.AddPoint("winloc", BPoint(300, 200));
	settings.AddInt8("CorrectionStyle", static_cast<int8>(style));
	BFile file((directory + "/Quenlow.Tailwright").c_str(),
		B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
	settings.Flatten(&file, NULL);
}

// A fault armed in this process for the job: the (skip + 1)-th call fails.
struct Armed {
	sys::Call call;
	int error;
	int skip;
};

struct FaultRow {
	const char* what;
	std::string leaf;
	std::string content;
	const char* oldType;
	std::vector<Armed> faults;
	// TAILWRIGHT_FAULTS for mimeset, or empty.
	std::string detectorFaults;
	// Writes the settings file; without it there is none, so style 0.
	std::function<void(const std::string& directory)> settings;
	std::string printed;
	// Every name of the directory afterwards, with its content.
	std::map<std::string, std::string> after;
	// Where the file is then, and its raw type there.
	std::string where;
	std::string typeAfter;
	// What the next correction there (of a PDF without type) adds to kNoType.
	std::string next = "";
};

class FaultTest : public ::testing::Test {
protected:
	void TearDown() override
	{
		sys::ClearFaults();
		unsetenv("TAILWRIGHT_FAULTS");
	}

	// One job of one file, with no style of its own.
	std::string Job(const std::string& path, const std::vector<Armed>& faults = {})
	{
		BMessage job(kMsgRefs);
		entry_ref ref;
		EXPECT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK);
		job.AddRef("refs", &ref);
		return CaptureStdout([&] {
			for (const Armed& fault : faults)
				sys::InjectFault(fault.call, fault.error, fault.skip);
			HandleRefs(&job);
			sys::ClearFaults();
		});
	}

	std::map<std::string, std::string> Contents(const ScratchDirectory& directory)
	{
		std::map<std::string, std::string> contents;
		for (const std::string& name : directory.Names())
			contents[name] = ReadFile(directory / name);
		return contents;
	}
};

TEST_F(FaultTest, EveryFaultIsSaidAndLosesNothing)
{
	const std::string png = PngBytes();
	const std::string text = PlainTextBytes();
	const std::string blocker = "somebody's own holiday.png";
	// Calls of one correction, in order. fsetxattr: the record's value (raw
	// bytes, whose type key is removed instead), then the old type's value
	// and its type code when it is written back. renameat2: to the temporary
	// name, to the new name, back.
	const FaultRow table[] = {
		{"the record: disk full", "holiday.jpg", png, "image/jpeg",
			{{sys::Call::FSetXattr, ENOSPC, 0}}, "", {},
			"file->WriteAttr(Tailwright:OldName) B_DEVICE_FULL \n",
			{{"holiday.jpg", png}}, "holiday.jpg", Typed("image/jpeg")},
		// An input/output error has no name in the report: the label stands alone.
		{"the record: input/output error", "holiday.jpg", png, "image/jpeg",
			{{sys::Call::FSetXattr, EIO, 0}}, "", {},
			"file->WriteAttr(Tailwright:OldName) ",
			{{"holiday.jpg", png}}, "holiday.jpg", Typed("image/jpeg")},
		{"the record's type key: input/output error", "holiday.jpg", png, "image/jpeg",
			{{sys::Call::FRemoveXattr, EIO, 0}}, "", {},
			"file->WriteAttr(Tailwright:OldName) ",
			{{"holiday.jpg", png}}, "holiday.jpg", Typed("image/jpeg")},
		// mimeset says why on its standard error; the engine finds no type
		// and takes the old one.
		{"mimeset's type: disk full", "holiday.jpg", png, "image/jpeg",
			{}, "fsetxattr=ENOSPC", {},
			kNoType + kReverting,
			{{"holiday.jpg", png}}, "holiday.jpg", Typed("image/jpeg")},
		{"mimeset's type: input/output error", "holiday.jpg", png, "image/jpeg",
			{}, "fsetxattr=EIO", {},
			kNoType + kReverting,
			{{"holiday.jpg", png}}, "holiday.jpg", Typed("image/jpeg")},
		// The write back is not examined: the name still follows the old
		// type, which the file has lost.
		{"the old type written back: disk full", "notes", text, "text/x-python3",
			{{sys::Call::FSetXattr, ENOSPC, 1}}, "", {},
			kNoType + kReverting,
			{{"notes.py", text}}, "notes.py", "<none>"},
		{"the old type written back: input/output error", "notes", text, "text/x-python3",
			{{sys::Call::FSetXattr, EIO, 1}}, "", {},
			kNoType + kReverting,
			{{"notes.py", text}}, "notes.py", "<none>"},
		{"the temporary rename: read-only file system", "holiday.jpg", png, "image/jpeg",
			{{sys::Call::RenameAt2, EROFS, 0}}, "", {},
			"entry->Rename(.Tailwright-TempFile) B_NOT_ALLOWED \n",
			{{"holiday.jpg", png}}, "holiday.jpg", Typed("image/jpeg")},
		{"the temporary rename: not permitted", "holiday.jpg", png, "image/jpeg",
			{{sys::Call::RenameAt2, EPERM, 0}}, "", {},
			"entry->Rename(.Tailwright-TempFile) B_NOT_ALLOWED \n",
			{{"holiday.jpg", png}}, "holiday.jpg", Typed("image/jpeg")},
		// Back to the old name, keeping the detected type.
		{"the final rename: read-only file system", "holiday.jpg", png, "image/jpeg",
			{{sys::Call::RenameAt2, EROFS, 1}}, "", {},
			"entry->Rename(newName)B_NOT_ALLOWED \n",
			{{"holiday.jpg", png}}, "holiday.jpg", Typed("image/png")},
		{"the final rename: not permitted", "holiday.jpg", png, "image/jpeg",
			{{sys::Call::RenameAt2, EPERM, 1}}, "", {},
			"entry->Rename(newName)B_NOT_ALLOWED \n",
			{{"holiday.jpg", png}}, "holiday.jpg", Typed("image/png")},
		// The new name is taken and the rename back fails: the file stays under
		// the temporary name with its record, and the next correction there
		// gives it its name back.
		{"the rename back", "holiday.jpg", png, "image/jpeg",
			{{sys::Call::RenameAt2, EIO, 2}}, "", {},
			"entry->Rename(newName)B_FILE_EXISTS \n",
			{{kTempName, png}, {"holiday.png", blocker}}, kTempName, Typed("image/png"),
			"Recovered \"holiday.jpg\" from an interrupted correction.\n"},
		// The window's save: the file is emptied, and the write fails.
		{"saving the settings: disk full", "holiday.jpg", png, "image/jpeg",
			{}, "", [](const std::string& directory) {
				SaveSettings(directory, CorrectionStyle::kRemove);
				sys::InjectFault(sys::Call::Write, ENOSPC);
				SaveSettings(directory, CorrectionStyle::kRemove);
				sys::ClearFaults();
			}, "", {{"holiday.png", png}}, "holiday.png", Typed("image/png")},
		{"the settings file whole, holding style 2", "holiday.jpg", png, "image/jpeg",
			{}, "", [](const std::string& directory) {
				SaveSettings(directory, CorrectionStyle::kRemove);
			}, "", {{"holiday", png}}, "holiday", Typed("image/jpeg")},
		{"the settings file cut short by one byte", "holiday.jpg", png, "image/jpeg",
			{}, "", [](const std::string& directory) {
				SaveSettings(directory, CorrectionStyle::kRemove);
				std::string path = directory + "/Quenlow.Tailwright";
				std::string whole = ReadFile(path);
				WriteFile(path, whole.substr(0, whole.size() - 1));
			}, "", {{"holiday.png", png}}, "holiday.png", Typed("image/png")},
		{"the settings file cut in half", "holiday.jpg", png, "image/jpeg",
			{}, "", [](const std::string& directory) {
				SaveSettings(directory, CorrectionStyle::kRemove);
				std::string path = directory + "/Quenlow.Tailwright";
				std::string whole = ReadFile(path);
				WriteFile(path, whole.substr(0, whole.size() / 2));
			}, "", {{"holiday.png", png}}, "holiday.png", Typed("image/png")},
	};
	for (const FaultRow& row : table) {
		SCOPED_TRACE(row.what);
		ScratchDirectory files;
		ScratchDirectory settings;
		ScopedVariable configHome("XDG_CONFIG_HOME", settings.Path().c_str());
		WriteFile(files / row.leaf, row.content);
		SetRawAttribute(files / row.leaf, "BEOS:TYPE", Typed(row.oldType));
		bool blocked = row.after.count("holiday.png") && row.after.at("holiday.png") == blocker;
		if (blocked)
			WriteFile(files / "holiday.png", blocker);
		if (row.settings)
			row.settings(settings.Path());
		if (!row.detectorFaults.empty())
			setenv("TAILWRIGHT_FAULTS", row.detectorFaults.c_str(), 1);

		EXPECT_EQ(Job(files / row.leaf, row.faults), row.printed);
		unsetenv("TAILWRIGHT_FAULTS");
		EXPECT_EQ(Contents(files), row.after);
		EXPECT_EQ(RawAttribute(files / row.where, "BEOS:TYPE"), row.typeAfter);
		std::string record = row.where == kTempName ? Typed(row.leaf.c_str()) : "<none>";
		EXPECT_EQ(RawAttribute(files / row.where, "Tailwright:OldName"), record);

		// The next correction in the directory, with no fault, style 0.
		unlink((settings / "Quenlow.Tailwright").c_str());
		WriteFile(files / "invoice", PdfBytes());
		EXPECT_EQ(Job(files / "invoice"), kNoType + row.next);
		std::map<std::string, std::string> whole = row.after;
		if (whole.erase(kTempName) == 1)
			whole[row.leaf] = row.content;
		whole["invoice.pdf"] = PdfBytes();
		EXPECT_EQ(Contents(files), whole);
		for (const auto& [name, content] : whole)
			EXPECT_EQ(RawAttribute(files / name, "Tailwright:OldName"), "<none>") << name;
	}
}

}  // namespace
