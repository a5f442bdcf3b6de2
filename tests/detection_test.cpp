// The detection policy's pieces alone: the reader of the database's magic
// and root elements, the shape of the table of rules, and the table of
// preferred extensions against shared-mime-info's database (the tests' own,
// TestFiles.h). The rules as a whole are tested on real files in
// rules_test.cpp (one case a line of cases/rules.txt) and families_test.cpp.
#include "TestFiles.h"

#include <ContentWindow.h>
#include <FreedesktopMagic.h>
#include <Policy.h>
#include <PolicyRules.h>
#include <PreferredExtensions.h>
#include <TypeRelations.h>

#include <Message.h>
#include <MimeType.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <unistd.h>

using namespace testing_files;

namespace {

using Verdict = FreedesktopMagic::Verdict;

// The header carries priority and type together, as in "60:image/x-replaced". Lines may hold raw
// bytes, zeros included, because they are joined as std::string and not as C strings.
std::string Section(const char* header, const std::vector<std::string>& lines)
{
	std::string section = std::string("[") + header + "]\n";
	for (const std::string& line : lines)
		section += line + "\n";
	return section;
}

// One matchlet: indent, offset, the value with its two-byte length, then
// what follows it (mask, word size, range).
std::string Line(const char* indent, int offset, const std::string& value,
	const std::string& after = "")
{
	// The length goes high byte first: "NEST" is preceded by the bytes 0 and 4. Two bytes limit a
	// value to 65535; a longer one would get a wrong length.
	std::string length{static_cast<char>(value.size() >> 8), static_cast<char>(value.size())};
	return std::string(indent) + ">" + std::to_string(offset) + "=" + length + value + after;
}

class MagicFiles : public ::testing::Test {
protected:
	void SetUp() override
	{
		std::filesystem::create_directory(fScratch / "user");
		std::filesystem::create_directory(fScratch / "system");
		const std::string header("MIME-Magic\0\n", 12);
		WriteFile(fScratch / "user/magic", header
			+ Section("60:image/x-replaced", {Line("", 0, "NEW!")})
			+ Section("50:image/x-removed", {Line("", 0, "__NOMAGIC__")}));
		WriteFile(fScratch / "system/magic", header
			+ Section("80:application/x-nested", {Line("", 0, "NEST"), Line("1", 8, "ok"),
				Line("1", 8, "go")})
			+ Section("70:application/x-masked", {Line("", 0, std::string("\xA0\x0F", 2),
				std::string("&\xF0\x0F", 3))})
			+ Section("60:application/x-ranged", {Line("", 4, "abc", "+8")})
			+ Section("60:application/x-host16", {Line("", 0, "\x12\x34", "~2")})
			+ Section("55:application/x-future", {Line("", 0, "FUTR", "!unknown")})
			+ Section("50:image/x-replaced", {Line("", 0, "OLD!")})
			+ Section("45:application/x-tie-short", {Line("", 0, "TIE")})
			+ Section("45:application/x-tie-long", {Line("", 0, "TIE"), Line("1", 3, "BREAK")})
			+ Section("45:text/x-keyword", {Line("", 0, "class")})
			+ Section("45:text/x-ranged-word", {Line("", 0, "model", "+4")})
			+ Section("50:image/x-removed", {Line("", 0, "GONE")}));
		WriteFile(fScratch / "system/XMLnamespaces",
			"http://example.org/ns doc application/x-example+xml\n");
		fMagic = std::make_unique<FreedesktopMagic>(std::vector<std::string>{
			fScratch / "user", fScratch / "system"});
	}

	// The matches of the content, best first.
	std::vector<FreedesktopMagic::Match> Matches(const std::string& content)
	{
		std::string path = fScratch / "content";
		WriteFile(path, content);
		int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
		ContentWindow window(fd);
		std::vector<FreedesktopMagic::Match> matches = fMagic->Identify(&window);
		close(fd);
		return matches;
	}

	// The types whose rules match the content, best first.
	std::vector<std::string> Identify(const std::string& content)
	{
		std::vector<std::string> types;
		for (const FreedesktopMagic::Match& match : Matches(content))
			types.push_back(match.type);
		return types;
	}

	Verdict Test(const char* type, const std::string& content, int* priority = nullptr)
	{
		std::string path = fScratch / "content";
		WriteFile(path, content);
		int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
		ContentWindow window(fd);
		Verdict verdict = fMagic->Test(type, &window, 0, priority);
		close(fd);
		return verdict;
	}

	// Declared before fMagic and therefore destroyed after it: the directory object outlives the
	// reader built on it.
	ScratchDirectory fScratch;
	std::unique_ptr<FreedesktopMagic> fMagic;
};

using Types = std::vector<std::string>;

TEST_F(MagicFiles, ReadsTheFormatAsDocumented)
{
	const struct { const char* what; std::string content; Types types; } cases[] = {
		{"a child must match too", "NEST....ok", {"application/x-nested"}},
		{"either child", "NEST....go", {"application/x-nested"}},
		{"no child", "NEST....no", {}},
		{"the mask's bits only", std::string("\xAB\x5F", 2), {"application/x-masked"}},
		{"a masked bit differs", std::string("\xB5\x0F", 2), {}},
		{"anywhere in the range", "....xxxxxabc", {"application/x-ranged"}},
		{"past the range", "....xxxxxxxxabc", {}},
		{"host words swapped on this machine", "\x34\x12", {"application/x-host16"}},
		{"a line of an unknown form is left out", "FUTR", {}},
		{"the user's rules replace the system's", "NEW!", {"image/x-replaced"}},
		{"so the system's no longer match", "OLD!", {}},
		{"__NOMAGIC__ removes them", "GONE", {}},
		{"a root element in the namespaces",
			"<?xml version=\"1.0\"?>\n<!-- first a comment -->\n<doc xmlns=\"http://example.org/ns\"/>",
			{"application/x-example+xml"}},
		{"the same name in no namespace", "<doc/>", {}},
		{"a child's test counts only under its line", "TIExBREAK", {"application/x-tie-short"}},
		{"nothing", "", {}},
	};
	for (const auto& row : cases)
		EXPECT_EQ(Identify(row.content), row.types) << row.what;
}

// As the database's own sniffing: the highest priority first, then the
// match that tests the most bytes, along its longest path.
TEST_F(MagicFiles, RanksByPriorityThenByTheLongestMatch)
{
	std::vector<FreedesktopMagic::Match> matches = Matches("TIEBREAK");
	ASSERT_EQ(matches.size(), 2u);
	EXPECT_EQ(matches[0].type, "application/x-tie-long");
	EXPECT_EQ(matches[0].tested, 8u);
	EXPECT_EQ(matches[1].type, "application/x-tie-short");
	EXPECT_EQ(matches[1].tested, 3u);
}

// A lone lower-case word at the start is a keyword, not a signature; the
// same word anywhere in a range opens nothing.
TEST_F(MagicFiles, TellsAKeywordAtTheStartFromOtherMatches)
{
	const struct { const char* content; bool opening; bool word; } cases[] = {
		{"class Point:", true, true},
		{"TIE", true, false},
		{"..model", false, false},
	};
	for (const auto& row : cases) {
		std::vector<FreedesktopMagic::Match> matches = Matches(row.content);
		ASSERT_EQ(matches.size(), 1u) << row.content;
		EXPECT_EQ(matches[0].opening, row.opening) << row.content;
		EXPECT_EQ(matches[0].word, row.word) << row.content;
	}
}

TEST_F(MagicFiles, TellsWhetherContentContradictsAType)
{
	int priority = 0;
	EXPECT_EQ(Test("application/x-nested", "NEST....go", &priority), Verdict::kMatches);
	EXPECT_EQ(priority, 80);
	EXPECT_EQ(Test("application/x-ranged", "....abc"), Verdict::kMatches);
	EXPECT_EQ(Test("application/x-ranged", "....xyz"), Verdict::kContradicts);
	EXPECT_EQ(Test("application/x-example+xml", "<doc xmlns=\"http://example.org/ns\"/>"),
		Verdict::kMatches);
	EXPECT_EQ(Test("application/x-example+xml", "<other/>"), Verdict::kContradicts);
	EXPECT_EQ(Test("image/x-removed", "GONE"), Verdict::kNoRules);
	EXPECT_EQ(Test("application/x-without-rules", "anything"), Verdict::kNoRules);
}

// shared-mime-info's database: Ogg audio's rule is the container's alone;
// Vorbis tests more.
TEST(DatabaseMagic, ASubtypeSaysMoreOnlyWhereItTestsMore)
{
	ScratchDirectory scratch;
	const FreedesktopMagic& magic = FreedesktopMagic::Default();
	int fd = open("/usr/share/sounds/freedesktop/stereo/bell.oga", O_RDONLY | O_CLOEXEC);
	ASSERT_GE(fd, 0);
	ContentWindow window(fd);
	std::vector<FreedesktopMagic::Match> matches = magic.Identify(&window);
	close(fd);
	bool vorbis = false, ogg = false;
	for (const FreedesktopMagic::Match& match : matches) {
		if (match.type == "audio/x-vorbis+ogg") {
			vorbis = true;
			EXPECT_TRUE(magic.SaysMoreThan(match, "audio/ogg"));
		}
		if (match.type == "audio/ogg") {
			ogg = true;
			EXPECT_FALSE(magic.SaysMoreThan(match, "application/ogg"));
		}
	}
	EXPECT_TRUE(vorbis && ogg);
}

// The table reads as the plain correction with the rules inserted: each
// stage ends in the plain step, which always answers, and each rule's
// number is given once.
TEST(PolicyRules, EachStageEndsInThePlainStepAndNumbersAreOnce)
{
	std::map<Rule::Stage, const Rule*> last;
	std::set<std::string> numbers;
	for (const Rule& rule : detection::Rules()) {
		last[rule.stage] = &rule;
		if (rule.number[0] != '\0')
			EXPECT_TRUE(numbers.insert(rule.number).second) << rule.number;
	}
	EXPECT_EQ(last.size(), 5u);
	Question question;
	for (const auto& [stage, rule] : last) {
		EXPECT_STREQ(rule->number, "") << rule->name;
		EXPECT_TRUE(rule->trigger(question)) << rule->name;
	}
}

// Each row names a type whose first extension in shared-mime-info's database
// is the legacy one, and whose list has the preferred one too.
TEST(PreferredExtensions, EachRowHoldsForSharedMimeInfo)
{
	for (const detection::PreferredExtension& row : detection::PreferredExtensions()) {
		BMessage extensions;
		ASSERT_EQ(BMimeType(row.type).GetFileExtensions(&extensions), B_OK) << row.type;
		const char* first;
		ASSERT_EQ(extensions.FindString("extensions", 0, &first), B_OK) << row.type;
		EXPECT_STREQ(first, row.listed) << row.type;
		EXPECT_EQ(detection::PreferredExtensionOf(row.type, extensions), row.preferred);
		EXPECT_EQ(detection::Canonical(row.type), row.type) << "rows name canonical types";
	}
}

TEST(PreferredExtensions, AListThatBeginsOtherwiseKeepsItsFirst)
{
	// "mov" is in the list, but "moov" comes first and must be returned: the first entry decides,
	// not the mere presence of a preferred one. An empty list gives an empty string.
	BMessage reordered;
	reordered.AddString("extensions", "moov");
	reordered.AddString("extensions", "mov");
	EXPECT_EQ(detection::PreferredExtensionOf("video/quicktime", reordered), "moov");
	BMessage empty;
	EXPECT_EQ(detection::PreferredExtensionOf("video/quicktime", empty), "");
	BMessage jpeg;
	jpeg.AddString("extensions", "jpg");
	jpeg.AddString("extensions", "jpeg");
	EXPECT_EQ(detection::PreferredExtensionOf("image/jpeg", jpeg), "jpg");
}

}  // namespace
