// The detection policy's pieces alone: the reader of the database's magic
// and root elements, and the table of preferred extensions against
// shared-mime-info's database (the tests' own, TestFiles.h). The rules as a
// whole are tested on real files in families_test.cpp.
#include "TestFiles.h"

#include <ContentWindow.h>
#include <FreedesktopMagic.h>
#include <Policy.h>
#include <PreferredExtensions.h>
#include <TypeRelations.h>

#include <Message.h>
#include <MimeType.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <unistd.h>

using namespace testing_files;

namespace {

using Verdict = FreedesktopMagic::Verdict;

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
			+ Section("50:image/x-removed", {Line("", 0, "GONE")}));
		WriteFile(fScratch / "system/XMLnamespaces",
			"http://example.org/ns doc application/x-example+xml\n");
		fMagic = std::make_unique<FreedesktopMagic>(std::vector<std::string>{
			fScratch / "user", fScratch / "system"});
	}

	// The types whose rules match the content, best first.
	std::vector<std::string> Identify(const std::string& content)
	{
		std::string path = fScratch / "content";
		WriteFile(path, content);
		int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
		ContentWindow window(fd);
		std::vector<std::string> types;
		for (const FreedesktopMagic::Match& match : fMagic->Identify(&window))
			types.push_back(match.type);
		close(fd);
		return types;
	}

	Verdict Test(const char* type, const std::string& content)
	{
		std::string path = fScratch / "content";
		WriteFile(path, content);
		int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
		ContentWindow window(fd);
		Verdict verdict = fMagic->Test(type, &window);
		close(fd);
		return verdict;
	}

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
		{"nothing", "", {}},
	};
	for (const auto& row : cases)
		EXPECT_EQ(Identify(row.content), row.types) << row.what;
}

TEST_F(MagicFiles, TellsWhetherContentContradictsAType)
{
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
