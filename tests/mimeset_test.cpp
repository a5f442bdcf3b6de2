// The built mimeset on real files: the types it writes, the files it leaves
// alone and how it refuses what it must not touch.
#include "MagicTypeNames.h"
#include "ScopedVariable.h"
#include "TestFiles.h"

#include <MimeType.h>
#include <Node.h>
#include <SystemCalls.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

using namespace testing_files;

// Runs the built mimeset as a child process on scratch files, then compares its exit status, its
// output and the BEOS:TYPE attribute with what is expected. A type is read back by getfattr, by
// RawAttribute and through BNode, so both the stored bytes and the type code are checked. Tests
// that need files make their own scratch directory. Two tests stay in this process and hold the
// tables of MagicTypeNames.h against the MIME database; the last one arms the same faults in the
// child and then here.
static const char* const kMimeset = TEST_HELPER_DIR "/mimeset";
// Must equal the text RawAttribute gives for an absent attribute, because expect_type compares
// both readings with one expected string.
static const char* const kNone = "<none>";

static ProgramRun mimeset(const std::vector<std::string>& arguments)
{
	std::vector<std::string> argv = {kMimeset};
	argv.insert(argv.end(), arguments.begin(), arguments.end());
	return RunProgram(argv, {}, 30);
}

// The value as getfattr shows it, NUL included; "<none>" when absent.
static std::string getfattr_type(const std::string& path)
{
	// getfattr wants the full name with the "user." namespace, while RawAttribute and BNode take
	// the bare "BEOS:TYPE". A nonzero exit is read as absence.
	ProgramRun result = RunProgram(
		{"/usr/bin/getfattr", "-n", "user.BEOS:TYPE", "--only-values", path}, {}, 30);
	return result.exitStatus == 0 ? result.out : kNone;
}

// The length 20 is passed because the bytes contain NULs: built from the bare literal, the string
// would end after three bytes.
static std::string gzip_bytes()
{
	// A gzip member holding nothing.
	return std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\x03\x00\x00\x00\x00\x00"
		"\x00\x00\x00\x00", 20);
}

// A fixed seed gives the same 256 bytes on every run, so the verdict on them cannot vary. The
// first step turns 12345 into 1406932606, and shifting that right by 16 gives 21468, whose low
// byte is 0xDC. The shift skips the lowest bits, which repeat after short periods in such a
// generator.
static std::string unrecognised_bytes()
{
	std::string bytes;
	unsigned seed = 12345;
	for (int i = 0; i < 256; i++) {
		seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF;
		bytes += static_cast<char>(seed >> 16);
	}
	return bytes;
}

struct Fixture {
	// Serves as the file name in the scratch directory and as the label of a failure. The names
	// have no extension, so the type has to come from the content.
	const char* name;
	std::string content;
	const char* type;  // null: no type is given
};

static std::vector<Fixture> fixtures()
{
	// The type column holds the database's name, not libmagic's; a comment gives libmagic's answer
	// where the two differ or the row needs it. Several rows read files of the machine, so
	// /bin/true and the three fonts must be installed. The last three rows expect that no
	// attribute is written at all.
	return {
		{"png", PngBytes(), "image/png"},
		{"jpeg", JpegBytes(), "image/jpeg"},
		{"pdf", PdfBytes(), "application/pdf"},
		{"zip", ZipBytes(), "application/zip"},
		{"gzip", gzip_bytes(), "application/gzip"},
		{"docx", ReadFile(TEST_SOURCE_DIR "/samples/report.docx"),
			"application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
		// libmagic: application/x-pie-executable.
		{"program", ReadFile("/bin/true"), "application/x-executable"},
		{"library", ReadFile(TEST_HELPER_DIR "/libtailwright-platform.so"),
			"application/x-sharedlib"},
		// libmagic: text/x-c, which the database lists as an alias.
		{"c", CSourceBytes(), "text/x-csrc"},
		// libmagic: text/x-c++.
		{"cpp", "#include <iostream>\nclass Point { public: int x; };\n"
			"namespace geometry { template<typename T> class Box {}; }\n", "text/x-c++src"},
		// libmagic: text/x-script.python.
		{"python", "#!/usr/bin/env python3\nimport sys\nprint(sys.argv)\n", "text/x-python3"},
		// libmagic: text/x-shellscript.
		{"shell", "#!/bin/sh\necho hello\n", "application/x-shellscript"},
		{"postscript", "%!PS-Adobe-3.0\n%%Pages: 1\n%%EndComments\nshowpage\n%%EOF\n",
			"application/postscript"},
		// libmagic: application/postscript, described as "type EPS".
		{"eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n%%EndComments\n"
			"newpath 10 10 moveto 90 90 lineto stroke\n%%EOF\n", "image/x-eps"},
		// libmagic: font/sfnt, application/vnd.ms-opentype, font/x-postscript-pfb.
		{"ttf", ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), "font/ttf"},
		{"otf", ReadFile("/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf"),
			"font/otf"},
		{"pfb", ReadFile("/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb"),
			"application/x-font-type1"},
		// libmagic: application/x-msi, a type the database has too.
		{"msi", ReadFile(TEST_FIXTURE_DIR "/families/setup.msi"), "application/x-msi"},
		{"text", PlainTextBytes(), nullptr},
		{"empty", "", nullptr},
		{"data", unrecognised_bytes(), nullptr},
	};
}

static void expect_type(const std::string& path, const char* type)
{
	// The stored value includes its terminating NUL, so image/png is expected as 10 bytes, not 9.
	std::string expected = type != nullptr ? std::string(type) + '\0' : kNone;
	EXPECT_EQ(getfattr_type(path), expected) << path;
	EXPECT_EQ(RawAttribute(path, "BEOS:TYPE"), expected) << path;
	if (type == nullptr)
		return;
	// The raw readings above show only the bytes; the type code is visible only through
	// GetAttrInfo.
	BNode node(path.c_str());
	attr_info info;
	ASSERT_EQ(node.GetAttrInfo("BEOS:TYPE", &info), B_OK) << path;
	EXPECT_EQ(info.type, B_MIME_STRING_TYPE);
	// Sized from the attribute and filled with 'x', so a read that comes up short leaves a visible
	// remainder in the comparison.
	std::string value(info.size, 'x');
	EXPECT_EQ(node.ReadAttr("BEOS:TYPE", info.type, 0, value.data(), value.size()), info.size);
	EXPECT_EQ(value, expected);
}

TEST(Mimeset, TypesEachFixture)
{
	ScratchDirectory scratch;
	for (const Fixture& fixture : fixtures()) {
		std::string path = scratch / fixture.name;
		WriteFile(path, fixture.content);
		// Taken after the file is written and before the program runs, so any change of the time
		// is the program's doing.
		struct stat before;
		ASSERT_EQ(stat(path.c_str(), &before), 0);

		ProgramRun result = mimeset({path});
		EXPECT_EQ(result.exitStatus, 0) << fixture.name << ": " << result.err;
		EXPECT_EQ(result.err, "") << fixture.name;
		EXPECT_EQ(result.out, "") << fixture.name;
		expect_type(path, fixture.type);

		// Only read: the content and its time stay as they were.
		struct stat after;
		ASSERT_EQ(stat(path.c_str(), &after), 0);
		EXPECT_EQ(ReadFile(path), fixture.content) << fixture.name;
		// Writing an attribute moves the change time but not the modification time, so this holds
		// even for files that got a type. The nanoseconds catch a rewrite within the same second.
		EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec) << fixture.name;
		EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << fixture.name;
	}
}

TEST(Mimeset, LeavesAnExistingTypeAlone)
{
	ScratchDirectory scratch;
	// A normal value of 11 letters and a NUL, an attribute that exists but is empty, and a generic
	// type without a NUL. All three count as existing types. The content is a PNG each time, so a
	// program that typed the file anyway would leave image/png.
	const std::string values[] = {std::string("text/x-kept\0", 12), std::string(),
		"application/octet-stream"};
	for (const std::string& value : values) {
		std::string path = scratch / "png";
		WriteFile(path, PngBytes());
		SetRawAttribute(path, "BEOS:TYPE", value);
		ProgramRun result = mimeset({path});
		EXPECT_EQ(result.exitStatus, 0) << result.err;
		// RawAttribute tells an empty attribute from an absent one, so the empty case also shows
		// that the attribute was not removed.
		EXPECT_EQ(RawAttribute(path, "BEOS:TYPE"), value);
	}
}

TEST(Mimeset, DoesNotFollowASymbolicLink)
{
	ScratchDirectory scratch;
	WriteFile(scratch / "target", PngBytes());
	// The link's target is relative and resolves against the link's own directory, so the link is
	// not dangling and leads to a PNG that could be typed.
	ASSERT_EQ(symlink("target", (scratch / "link").c_str()), 0);
	ProgramRun result = mimeset({scratch / "link"});
	EXPECT_NE(result.exitStatus, 0);
	EXPECT_EQ(result.err, "mimeset: cannot open '" + (scratch / "link")
		+ "': it is a symbolic link\n");
	EXPECT_EQ(RawAttribute(scratch / "target", "BEOS:TYPE"), kNone);
}

TEST(Mimeset, AnyBytesInThePath)
{
	ScratchDirectory scratch;
	const std::string names[] = {
		"say \"cheese\"", "it's", "$HOME", "$(touch pwned)", "`touch pwned`", "back\\slash",
		"new\nline", "tab\there", std::string("\xff\xfe invalid \xc3", 13), "-starts-with-dash",
		" ", "*", "semi;colon&amp|pipe",
	};
	for (const std::string& name : names) {
		std::string path = scratch / name;
		WriteFile(path, PngBytes());
		ProgramRun result = mimeset({path});
		EXPECT_EQ(result.exitStatus, 0) << name << ": " << result.err;
		expect_type(path, "image/png");
	}
	// A shell expanding "$(touch pwned)" or the backquoted name would create this file, either
	// here or in the test's working directory, which the next line checks.
	EXPECT_FALSE(Exists(scratch / "pwned"));
	EXPECT_FALSE(Exists("pwned"));
}

TEST(Mimeset, RefusesWhatItCannotType)
{
	ScratchDirectory scratch;
	ASSERT_EQ(mkdir((scratch / "directory").c_str(), 0755), 0);
	ASSERT_EQ(mkfifo((scratch / "fifo").c_str(), 0644), 0);
	// "cannot open" is for paths that lead to nothing, "cannot type" for things that exist but are
	// not regular files. A newline in the path is shown as \x0A, which keeps the message on one
	// line. The empty path still counts as one argument, so it ends in status 1 and not in the
	// usage error's 2.
	const struct { std::string path; std::string message; } cases[] = {
		{scratch / "missing", "cannot open '" + (scratch / "missing")
			+ "': No such file or directory"},
		{scratch / "directory", "cannot type '" + (scratch / "directory")
			+ "': not a regular file"},
		// A FIFO without a writer must not make it wait.
		{scratch / "fifo", "cannot type '" + (scratch / "fifo") + "': not a regular file"},
		{scratch / "a\nb", "cannot open '" + (scratch / "a\\x0Ab")
			+ "': No such file or directory"},
		{"", "cannot open '': No such file or directory"},
	};
	for (const auto& row : cases) {
		ProgramRun result = mimeset({row.path});
		EXPECT_EQ(result.exitStatus, 1) << row.path;
		EXPECT_EQ(result.err, "mimeset: " + row.message + "\n");
		EXPECT_EQ(result.out, "");
	}
	// Directories can carry attributes too, so the refusal is also checked on the directory
	// itself.
	EXPECT_EQ(RawAttribute(scratch / "directory", "BEOS:TYPE"), kNone);
}

// The platform's fault table, armed from the environment, stands for file
// systems that refuse attributes.
TEST(Mimeset, ReportsAttributesItCannotReadOrWrite)
{
	ScratchDirectory scratch;
	std::string path = scratch / "png";
	const struct { const char* fault; std::string message; } cases[] = {
		{"fsetxattr=ENOSPC", "cannot write the type of '" + path + "': No space left on device"},
		{"fsetxattr=EACCES", "cannot write the type of '" + path + "': Permission denied"},
	};
	for (const auto& row : cases) {
		WriteFile(path, PngBytes());
		// Calls RunProgram directly because the mimeset() helper passes no environment. The fault
		// is set for the child alone, so the RawAttribute check below reads the file without it.
		ProgramRun result = RunProgram({kMimeset, path},
			{std::string("TAILWRIGHT_FAULTS=") + row.fault}, 30);
		EXPECT_EQ(result.exitStatus, 1) << row.fault;
		EXPECT_EQ(result.err, "mimeset: " + row.message + "\n");
		EXPECT_EQ(RawAttribute(path, "BEOS:TYPE"), kNone) << row.fault;
	}
}

TEST(Mimeset, UsageErrors)
{
	// Exactly one argument is accepted. None of the named files exists, yet the answer is the
	// usage line, so the count is judged before any path is opened.
	const std::vector<std::string> cases[] = {{}, {"a", "b"}, {"a", "b", "c"}};
	for (const auto& arguments : cases) {
		ProgramRun result = mimeset(arguments);
		EXPECT_EQ(result.exitStatus, 2);
		EXPECT_EQ(result.err, "usage: mimeset FILE\n");
		EXPECT_EQ(result.out, "");
	}
}

// Of shared-mime-info's database, the tests' own: another program's package
// may add a name that libmagic uses (KDE's adds application/x-java-applet),
// and the row's type stays a right answer there too.
TEST(MagicTypeNames, EachRowNamesADatabaseType)
{
	// With an empty table the loop would check nothing and the test would pass.
	ASSERT_FALSE(magic_type_names().empty());
	for (const MagicTypeName& row : magic_type_names()) {
		EXPECT_FALSE(BMimeType(row.magic).IsInstalled()) << row.magic << " needs no row";
		BString canonical;
		// A name the database does not know comes back unchanged with B_OK, so getting row.magic
		// back means that it is no alias either. An alias would already lead to the right type
		// without a row.
		ASSERT_EQ(BMimeType(row.magic).GetCanonicalType(&canonical), B_OK);
		EXPECT_STREQ(canonical.String(), row.magic) << "the database has the alias";
		EXPECT_TRUE(BMimeType(row.database).IsInstalled()) << row.database;
		BMimeType(row.database).GetCanonicalType(&canonical);
		EXPECT_STREQ(canonical.String(), row.database) << "name the canonical type";
		EXPECT_STREQ(database_name_for_magic_type(row.magic), row.database);
	}
	// A name without a row passes through unchanged.
	EXPECT_STREQ(database_name_for_magic_type("image/png"), "image/png");
}

TEST(MagicTypeNames, EachRefinementNamesADatabaseType)
{
	ASSERT_FALSE(magic_refinements().empty());
	for (const MagicRefinement& row : magic_refinements()) {
		EXPECT_TRUE(BMimeType(row.database).IsInstalled()) << row.database;
		EXPECT_TRUE(has_refinements(row.magic)) << row.magic;
		// The marker is put between other words, so it has to be found anywhere in the
		// description. Without it, as in the plain "data" below, the name must come back
		// unrefined.
		std::string description = std::string("data, ") + row.marker + ", more";
		EXPECT_STREQ(refined_magic_type(row.magic, description.c_str()), row.database);
		EXPECT_STREQ(refined_magic_type(row.magic, "data"), row.magic);
	}
	EXPECT_FALSE(has_refinements("image/png"));
}

// A volume that keeps no user attributes (vfat, exFAT), as the fault table
// stands for it: the platform keeps the type, type code and all, where the
// same user's programs find it, and nothing is written on the file.
TEST(Mimeset, TypesAFileOnAVolumeWithoutAttributes)
{
	ScratchDirectory scratch;
	ScratchDirectory runtime;
	const std::string path = scratch / "png";
	WriteFile(path, PngBytes());
	const std::vector<std::string> environment = {"XDG_RUNTIME_DIR=" + runtime.Path(),
		"TAILWRIGHT_FAULTS=fgetxattr=EOPNOTSUPP*,fsetxattr=EOPNOTSUPP*,fremovexattr=EOPNOTSUPP*"};
	// The second run meets what the first one kept and must be just as silent and successful.
	for (int run = 0; run < 2; run++) {
		ProgramRun result = RunProgram({kMimeset, path}, environment, 30);
		EXPECT_EQ(result.exitStatus, 0) << run;
		EXPECT_EQ(result.err, "") << run;
	}
	// Read before the faults are armed in this process, so it shows what is really on the file.
	EXPECT_EQ(RawAttribute(path, "BEOS:TYPE"), kNone);

	// This process needs the child's runtime directory and the same three failing calls; otherwise
	// BNode would not look where the child kept the type.
	ScopedVariable runtimeDirectory("XDG_RUNTIME_DIR", runtime.Path().c_str());
	for (sys::Call call : {sys::Call::FGetXattr, sys::Call::FSetXattr, sys::Call::FRemoveXattr})
		sys::InjectFault(call, ENOTSUP, 0, sys::kEveryCall);
	BNode node(path.c_str());
	attr_info info;
	ASSERT_EQ(node.GetAttrInfo("BEOS:TYPE", &info), B_OK);
	EXPECT_EQ(info.type, B_MIME_STRING_TYPE);
	char type[32] = {};
	// The nine letters of image/png and the NUL. The buffer holds 32, so the result is the stored
	// size and not the room offered.
	EXPECT_EQ(node.ReadAttr("BEOS:TYPE", info.type, 0, type, sizeof(type)), 10);
	EXPECT_EQ(std::string(type, 10), std::string("image/png", 10));
	// The faults apply to the whole process and would reach tests that run after this one.
	sys::ClearFaults();
}
