// BMimeType on the tests' MIME database (TestFiles.h): shared-mime-info's
// types and the tests' own, tests/mime/tailwright-tests.xml; on a user
// directory written here by hand; and on the machine's own database where
// nothing names another.
#include "TestFiles.h"

#include <Message.h>
#include <MimeType.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

using testing_files::ProgramRun;
using testing_files::RunProgram;
using testing_files::ScratchDirectory;
using testing_files::TestMimeDatabase;
using testing_files::WriteFile;

// Checks BMimeType's answers on validity, extensions, aliases, subclasses and extension lookup.
// The first tests call it in this process, where small helpers turn the BMessage answers into
// vectors, so that order and repetition are compared too. The database is read once per process,
// so the tests on a user directory cannot switch it here: they write the directory by hand and
// start mime_probe anew for each question, with an environment that does or does not lead to it.
// The probe's printed line is then compared as text.
static std::vector<std::string> strings_of(const BMessage& message, const char* field)
{
	std::vector<std::string> values;
	const char* value;
	for (int32 i = 0; message.FindString(field, i, &value) == B_OK; i++)
		values.push_back(value);
	return values;
}

// Hands back the list and, through status, the code of the call. The pointer is written without a
// check and must not be null.
static std::vector<std::string> extensions_of(const char* type, status_t* status)
{
	BMimeType mime(type);
	BMessage message;
	*status = mime.GetFileExtensions(&message);
	return strings_of(message, "extensions");
}

// Expects B_OK even for an extension that no type lists: that case is an empty list, not an error.
static std::vector<std::string> types_for(const char* extension)
{
	BMessage message;
	EXPECT_EQ(BMimeType::GetTypesForExtension(extension, &message), B_OK) << extension;
	return strings_of(message, "types");
}

// For lists that may hold further types from the database, where comparing the whole list would
// tie the test to its contents.
static bool contains(const std::vector<std::string>& list, const std::string& value)
{
	return std::find(list.begin(), list.end(), value) != list.end();
}

TEST(BMimeType, AcceptsOnlyWellFormedTypes)
{
	// A valid type has exactly one slash, text on both sides of it, and no spaces or control
	// characters, DEL included. Capitals, dots, plus signs and hyphens are accepted.
	const struct { const char* type; status_t status; } cases[] = {
		{"image/png", B_OK},
		{"text/x-c++src", B_OK},
		{"application/vnd.ms-word.document.macroEnabled.12", B_OK},
		{"application/x-Quenlow.Tailwright", B_OK},
		{nullptr, B_BAD_VALUE},
		{"", B_BAD_VALUE},
		{"image", B_BAD_VALUE},
		{"/png", B_BAD_VALUE},
		{"image/", B_BAD_VALUE},
		{"/", B_BAD_VALUE},
		{"image/png/x", B_BAD_VALUE},
		{"image//png", B_BAD_VALUE},
		{"image/ png", B_BAD_VALUE},
		{"image/png ", B_BAD_VALUE},
		{"ima\tge/png", B_BAD_VALUE},
		{"image/png\n", B_BAD_VALUE},
		{"image/p\x7fng", B_BAD_VALUE},
		{"image/p\x01ng", B_BAD_VALUE},
	};
	for (const auto& row : cases) {
		const char* shown = row.type != nullptr ? row.type : "(null)";
		// Starts from a valid type, so a refused SetTo is also seen to drop the old one: Type()
		// must be null afterwards, not "text/plain".
		BMimeType mime("text/plain");
		EXPECT_EQ(mime.SetTo(row.type), row.status) << shown;
		EXPECT_EQ(mime.InitCheck(), row.status) << shown;
		// The static check must agree with SetTo on every row, null included.
		EXPECT_EQ(BMimeType::IsValid(row.type), row.status == B_OK) << shown;
		if (row.status == B_OK)
			EXPECT_STREQ(mime.Type(), row.type);
		else
			EXPECT_EQ(mime.Type(), nullptr) << shown;
	}
}

TEST(BMimeType, UnsetAndNullArguments)
{
	BMimeType unset;
	BMessage message;
	BString canonical;
	EXPECT_EQ(unset.InitCheck(), B_NO_INIT);
	EXPECT_EQ(unset.GetFileExtensions(&message), B_NO_INIT);
	EXPECT_EQ(unset.GetCanonicalType(&canonical), B_NO_INIT);
	EXPECT_FALSE(unset.IsSubclassOf("application/octet-stream"));
	EXPECT_FALSE(unset.IsInstalled());

	// SetTo reports B_BAD_VALUE for an empty type, but a question put to such an object answers
	// B_NO_INIT, as for one that was never set.
	BMimeType refused("");
	EXPECT_EQ(refused.GetFileExtensions(&message), B_NO_INIT);

	BMimeType png("image/png");
	EXPECT_EQ(png.GetFileExtensions(nullptr), B_BAD_VALUE);
	EXPECT_EQ(png.GetCanonicalType(nullptr), B_BAD_VALUE);
	EXPECT_EQ(BMimeType::GetTypesForExtension(nullptr, &message), B_BAD_VALUE);
	EXPECT_EQ(BMimeType::GetTypesForExtension("png", nullptr), B_BAD_VALUE);
	// The same message went through all the failing calls above, so this one check shows that none
	// of them added anything to it.
	EXPECT_TRUE(message.IsEmpty());
	// Unset brings a valid object back to the state of a new one, so the same question now fails
	// with B_NO_INIT.
	png.Unset();
	EXPECT_EQ(png.Type(), nullptr);
	EXPECT_EQ(png.GetFileExtensions(&message), B_NO_INIT);
}

TEST(BMimeType, ExtensionsInTheDatabaseOrder)
{
	// The lists are compared whole, so a different order, a repeated entry or an extra one fails
	// the row.
	const struct { const char* type; std::vector<std::string> extensions; } cases[] = {
		{"image/jpeg", {"jpg", "jpeg", "jpe"}},
		{"image/png", {"png"}},
		{"application/pdf", {"pdf"}},
		// Aliases answer for their types.
		{"application/x-pdf", {"pdf"}},
		{"image/pjpeg", {"jpg", "jpeg", "jpe"}},
		// Case kept as written, only simple globs: "*.C" stays, "*,v" and
		// "*.[1-9]" do not count.
		{"text/x-c++src", {"cpp", "cxx", "cc", "C", "c++"}},
		{"text/plain", {"txt", "asc"}},
		{"application/x-troff-man", {"man"}},
		// The tests' own: the file's order, not the alphabet's; a glob
		// repeated counts once; a multi-part extension counts.
		{"application/x-tailwright-globs", {"twzeta", "TWCASE", "twalpha", "tw.gz"}},
		{"application/x-tailwright-globs-old", {"twzeta", "TWCASE", "twalpha", "tw.gz"}},
	};
	for (const auto& row : cases) {
		status_t status;
		// This call also sets status, so it has to come before the check of the code below.
		EXPECT_EQ(extensions_of(row.type, &status), row.extensions) << row.type;
		EXPECT_EQ(status, B_OK) << row.type;
	}
}

TEST(BMimeType, UnknownTypesAndTypesWithoutGlobs)
{
	// The odd names pass the syntax check, since they have one slash with text on both sides; the
	// lookup itself must reject them. "../mime", for instance, must not be taken as a path out of
	// the directory.
	const struct { const char* type; status_t status; } cases[] = {
		{"application/x-tailwright-unknown", B_ENTRY_NOT_FOUND},
		// Present in the directory, but describes no type.
		{"packages/freedesktop.org", B_ENTRY_NOT_FOUND},
		{"../mime", B_ENTRY_NOT_FOUND},
		{"image/.png", B_ENTRY_NOT_FOUND},
		// Known, with no simple glob: the engine's "no extension" case.
		{"application/x-executable", B_OK},
		{"inode/directory", B_OK},
		{"application/x-core", B_OK},
	};
	for (const auto& row : cases) {
		BMimeType mime(row.type);
		BMessage message;
		// The code is what tells the two empty answers apart: B_ENTRY_NOT_FOUND for a type nobody
		// describes, B_OK for a known type without a simple extension. IsInstalled must draw the
		// same line.
		EXPECT_EQ(mime.GetFileExtensions(&message), row.status) << row.type;
		EXPECT_TRUE(message.IsEmpty()) << row.type;
		EXPECT_EQ(mime.IsInstalled(), row.status == B_OK) << row.type;
	}
}

TEST(BMimeType, CanonicalNames)
{
	const struct { const char* type; const char* canonical; } cases[] = {
		{"application/x-pdf", "application/pdf"},
		{"text/x-c", "text/x-csrc"},
		{"text/x-sh", "application/x-shellscript"},
		{"application/x-tailwright-globs-old", "application/x-tailwright-globs"},
		{"image/png", "image/png"},
		{"application/x-tailwright-unknown", "application/x-tailwright-unknown"},
	};
	for (const auto& row : cases) {
		BString canonical;
		// A type the database lacks is its own canonical name, still with B_OK. Success therefore
		// does not prove that a type exists; IsInstalled answers that.
		EXPECT_EQ(BMimeType(row.type).GetCanonicalType(&canonical), B_OK) << row.type;
		EXPECT_STREQ(canonical.String(), row.canonical);
	}
}

TEST(BMimeType, Subclasses)
{
	// Both names are first resolved to their canonical types, then the parents are followed
	// upward, over several levels if need be. For example, application/x-tailwright-globs-old
	// stands for application/x-tailwright-globs, whose parent application/x-tailwright-container
	// leads on to application/zip. The relation is strict, so an alias is no subclass of its own
	// type: both sides resolve to the same name.
	const struct { const char* type; const char* of; bool expected; } cases[] = {
		{"text/x-chdr", "text/x-csrc", true},
		{"text/x-c++hdr", "text/x-csrc", true},  // through text/x-chdr
		{"application/vnd.openxmlformats-officedocument.wordprocessingml.document",
			"application/zip", true},
		{"application/x-java-archive", "application/zip", true},
		{"application/epub+zip", "application/zip", true},
		{"image/svg+xml", "application/xml", true},
		{"text/x-csrc", "text/plain", true},
		{"text/x-tailwright-unknown", "text/plain", true},  // every text/* type
		{"image/png", "application/octet-stream", true},
		{"inode/directory", "application/octet-stream", false},
		{"image/png", "image/jpeg", false},
		{"application/zip",
			"application/vnd.openxmlformats-officedocument.wordprocessingml.document", false},
		{"text/x-csrc", "text/x-chdr", false},
		// The database files C++ under C, not C under C++.
		{"text/x-c++src", "text/x-csrc", true},
		{"text/x-csrc", "text/x-c++src", false},
		// Aliases on either side stand for their types.
		{"text/x-c", "text/plain", true},
		{"text/x-chdr", "text/x-c", true},
		// A type is no subclass of itself.
		{"image/png", "image/png", false},
		{"text/plain", "text/plain", false},
		{"text/x-c", "text/x-csrc", false},
		{"image/png", "not a type", false},
		// The tests' own: through a parent of theirs to a real type, an alias
		// on the left.
		{"application/x-tailwright-globs", "application/x-tailwright-container", true},
		{"application/x-tailwright-globs", "application/zip", true},
		{"application/x-tailwright-globs-old", "application/zip", true},
		{"application/x-tailwright-container", "application/x-tailwright-globs", false},
		{"application/x-tailwright-globs", "application/x-tailwright-globs-old", false},
		{"application/zip", "application/x-tailwright-container", false},
	};
	for (const auto& row : cases)
		EXPECT_EQ(BMimeType(row.type).IsSubclassOf(row.of), row.expected)
			<< row.type << " of " << row.of;
}

TEST(BMimeType, TypesForAnExtension)
{
	EXPECT_TRUE(contains(types_for("h"), "text/x-chdr"));
	// Lookup ignores case, so "H" finds the type that lists "h".
	EXPECT_TRUE(contains(types_for("H"), "text/x-chdr"));
	EXPECT_TRUE(contains(types_for("jpeg"), "image/jpeg"));
	EXPECT_TRUE(contains(types_for("PDF"), "application/pdf"));
	EXPECT_TRUE(contains(types_for("tar.gz"), "application/x-compressed-tar"));
	// The extension is matched as a whole: "tar.gz" finds the compressed tar, while its last part
	// alone does not.
	EXPECT_FALSE(contains(types_for("gz"), "application/x-compressed-tar"));
	EXPECT_EQ(types_for("tailwright-nothing"), std::vector<std::string>());
	// Listed once however many times the globs repeat it.
	std::vector<std::string> pl = types_for("pl");
	EXPECT_EQ(std::count(pl.begin(), pl.end(), "application/x-perl"), 1);
	// These extensions are the tests' own, so the whole list can be compared and not just
	// searched.
	EXPECT_EQ(types_for("TWZETA"), std::vector<std::string>{"application/x-tailwright-globs"});
	EXPECT_EQ(types_for("tw.gz"), std::vector<std::string>{"application/x-tailwright-globs"});
	// Only the globs of simple extensions: "*.tw[0-9]" names none.
	EXPECT_EQ(types_for("tw1"), std::vector<std::string>());
}

// Run alone (as ctest runs each test), this is the database's first use.
TEST(BMimeType, ManyThreadsAtOnce)
{
	const std::vector<std::string> jpeg = {"jpg", "jpeg", "jpe"};
	std::vector<std::thread> threads;
	// The threads only count; the check is made once, after all of them have ended.
	std::atomic<int> wrong{0};
	for (int i = 0; i < 8; i++) {
		threads.emplace_back([&] {
			// Eight threads with 50 rounds each give 400 rounds. A round that goes wrong counts
			// once, since the conditions stop at the first failure.
			for (int round = 0; round < 50; round++) {
				status_t status;
				// Together the three questions need the aliases and globs of a type, the subclass
				// relation, and the lookup by extension, so the first round makes threads compete
				// for each of them.
				if (extensions_of("image/pjpeg", &status) != jpeg
					|| !BMimeType("text/x-chdr").IsSubclassOf("text/x-csrc")
					|| !contains(types_for("h"), "text/x-chdr"))
					wrong++;
			}
		});
	}
	// Joining comes first because the threads use jpeg and wrong by reference, and the count is
	// final only then.
	for (std::thread& thread : threads)
		thread.join();
	EXPECT_EQ(wrong, 0);
}

// A user directory that adds a type, an alias and a subclass, and reorders
// image/jpeg's globs. The database is read once per process, so each case
// asks fresh processes.
class UserMimeDirectory : public ::testing::Test {
protected:
	void SetUp() override
	{
		std::string mime = fScratch / "home/.local/share/mime";
		// mkdir makes one level at a time, so parents are listed before their children.
		for (const char* directory : {"home", "home/.local", "home/.local/share",
			"home/.local/share/mime", "home/.local/share/mime/image"})
			ASSERT_EQ(mkdir((fScratch / directory).c_str(), 0755), 0);
		// The alias comes first on the line and the type it stands for second. In the subclasses
		// file below, the child is first and its parent second.
		WriteFile(mime + "/aliases", "image/x-tailwright-old image/x-tailwright\n");
		WriteFile(mime + "/subclasses", "image/x-tailwright image/png\n");
		WriteFile(mime + "/types", "image/jpeg\nimage/x-tailwright\n");
		// Each line holds a weight, a type, a glob and optional flags, where "cs" marks a
		// case-sensitive glob. image/jpeg lists jpeg before jpg and has no jpe, so its answers can
		// be told from the system's "jpg jpeg jpe".
		WriteFile(mime + "/globs2",
			"# written by hand\n"
			"50:image/x-tailwright:*.twimg\n"
			"50:image/x-tailwright:*.TWI:cs\n"
			"50:image/jpeg:*.jpeg\n"
			"50:image/jpeg:*.jpg\n");
		// Only "*.twimg" and "*.TWI" are simple extensions. The wildcard, the plain file name and
		// the repeated glob must all be dropped, which leaves "twimg TWI".
		WriteFile(mime + "/image/x-tailwright.xml", TypeFile("image/x-tailwright",
			"<glob pattern=\"*.twimg\"/><glob pattern=\"*.tw?\"/><glob pattern=\"README.tw\"/>"
			"<glob pattern=\"*.TWI\" case-sensitive=\"true\"/><glob pattern=\"*.twimg\"/>"));
		WriteFile(mime + "/image/jpeg.xml", TypeFile("image/jpeg",
			"<comment>JPEG, the user's way</comment>"
			"<glob pattern=\"*.jpeg\"/><glob pattern=\"*.jpg\"/>"));
	}

	// The body goes in unescaped, so callers must pass well-formed XML.
	static std::string TypeFile(const char* type, const char* body)
	{
		return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
			"<mime-type xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\" type=\"")
			+ type + "\">" + body + "</mime-type>\n";
	}

	// Returns the probe's whole output, newline included. The probe also exits with 0 when a
	// lookup fails and prints a "status" line instead, so the exit check here does not show that;
	// callers must look at the text. The argument other is for "subclass", which needs a fourth
	// argument.
	std::string Ask(const std::vector<std::string>& environment, const char* question,
		const char* argument, const char* other = nullptr)
	{
		std::vector<std::string> argv = {MIME_PROBE_PATH, question, argument};
		if (other != nullptr)
			argv.push_back(other);
		ProgramRun result = RunProgram(argv, environment, 30);
		EXPECT_EQ(result.exitStatus, 0) << result.err;
		return result.out;
	}

	// What the user directory changes, asked under `environment`, and what it
	// does not know, as the system's database under `system` answers it.
	void ExpectFollowed(const std::vector<std::string>& environment,
		const std::vector<std::string>& system)
	{
		EXPECT_EQ(Ask(environment, "extensions", "image/jpeg"), "jpeg jpg\n");
		EXPECT_EQ(Ask(environment, "extensions", "image/x-tailwright"), "twimg TWI\n");
		EXPECT_EQ(Ask(environment, "extensions", "image/x-tailwright-old"), "twimg TWI\n");
		EXPECT_EQ(Ask(environment, "canonical", "image/x-tailwright-old"),
			"image/x-tailwright\n");
		EXPECT_EQ(Ask(environment, "installed", "image/x-tailwright"), "true\n");
		EXPECT_EQ(Ask(environment, "subclass", "image/x-tailwright", "image/png"), "true\n");
		EXPECT_EQ(Ask(environment, "subclass", "image/x-tailwright-old",
			"application/octet-stream"), "true\n");
		EXPECT_EQ(Ask(environment, "types", "TWIMG"), "image/x-tailwright\n");
		// Extension lookup ignores case even for a glob marked "cs": "twi" finds "*.TWI".
		EXPECT_EQ(Ask(environment, "types", "twi"), "image/x-tailwright\n");
		// The user's globs for image/jpeg replace the system's.
		EXPECT_EQ(Ask(environment, "types", "jpe").find("image/jpeg"), std::string::npos);
		// What the user directory does not know comes from the system.
		const char* const systemQuestions[][3] = {
			{"extensions", "application/pdf", nullptr},
			{"canonical", "application/x-pdf", nullptr},
			{"subclass", "text/x-chdr", "text/x-csrc"},
		};
		for (const auto& question : systemQuestions) {
			std::string answer = Ask(system, question[0], question[1], question[2]);
			// Without this, a question that failed in both environments would compare as equal and
			// pass.
			EXPECT_FALSE(answer.starts_with("status")) << question[1] << ": " << answer;
			EXPECT_EQ(Ask(environment, question[0], question[1], question[2]), answer)
				<< question[1];
		}
	}

	// GoogleTest builds a new fixture object for each test, so no test sees another's directory.
	ScratchDirectory fScratch;
};

TEST_F(UserMimeDirectory, FollowedThroughXdgDataHome)
{
	std::vector<std::string> environment = TestMimeDatabase(fScratch / "home/.local/share");
	// HOME leads nowhere, so the user directory can only be found through XDG_DATA_HOME.
	environment.push_back("HOME=/nonexistent");
	ExpectFollowed(environment, TestMimeDatabase());
	// Stricter than the search in ExpectFollowed: in the tests' own database no other type lists
	// jpe, so the answer is an empty line.
	EXPECT_EQ(Ask(environment, "types", "jpe"), "\n");
}

// Without XDG_DATA_DIRS the system's database is the machine's own, whatever
// its programs have added to it.
TEST_F(UserMimeDirectory, FollowedThroughHomeWhenXdgDataHomeIsRelative)
{
	// A relative XDG_DATA_HOME must be ignored in favour of .local/share under HOME. The system
	// side names a directory that does not exist, which keeps the files of the user running the
	// tests out of the comparison.
	ExpectFollowed({"XDG_DATA_HOME=relative/share", "XDG_DATA_DIRS",
		"HOME=" + (fScratch / "home")}, {"XDG_DATA_HOME=/nonexistent", "XDG_DATA_DIRS"});
}

TEST_F(UserMimeDirectory, SystemDatabaseWithoutIt)
{
	// SetUp has written the directory, but this environment does not lead to it. The answers are
	// those of the system alone, which shows that the differences in the other tests come from the
	// directory.
	std::vector<std::string> environment = TestMimeDatabase();
	EXPECT_EQ(Ask(environment, "extensions", "image/jpeg"), "jpg jpeg jpe\n");
	char notFound[32];
	// Must use the same format and cast as the probe's own printf, since the two are compared as
	// text.
	snprintf(notFound, sizeof(notFound), "status %#x\n", static_cast<unsigned>(B_ENTRY_NOT_FOUND));
	EXPECT_EQ(Ask(environment, "extensions", "image/x-tailwright"), notFound);
	EXPECT_EQ(Ask(environment, "installed", "image/x-tailwright"), "false\n");
	// An extension nobody lists gives an empty line, while an unknown type above gives a status
	// line.
	EXPECT_EQ(Ask(environment, "types", "twimg"), "\n");
}

TEST_F(UserMimeDirectory, NoMimeDirectoryAtAll)
{
	std::vector<std::string> environment = {"XDG_DATA_HOME=/nonexistent",
		"XDG_DATA_DIRS=/nonexistent"};
	char notFound[32];
	snprintf(notFound, sizeof(notFound), "status %#x\n", static_cast<unsigned>(B_ENTRY_NOT_FOUND));
	EXPECT_EQ(Ask(environment, "extensions", "image/png"), notFound);
	// With no alias table to read, the name counts as unknown and comes back unchanged, not as
	// application/pdf.
	EXPECT_EQ(Ask(environment, "canonical", "application/x-pdf"), "application/x-pdf\n");
	// That every text type falls under text/plain is a rule of its own and needs no database. The
	// relation to text/x-csrc below comes from the database and is gone without it.
	EXPECT_EQ(Ask(environment, "subclass", "text/x-chdr", "text/plain"), "true\n");
	EXPECT_EQ(Ask(environment, "subclass", "text/x-chdr", "text/x-csrc"), "false\n");
}
