// Type families on real files: where libmagic names a family (C for C and
// C++, PostScript for EPS, a ZIP or OLE2 container, XML, JSON, plain text)
// and the database has specific types, a present extension of the family is
// kept and a missing or unrelated one becomes the content's own. Then a
// user's own MIME directory, followed by the real program.
#include "InProcessCorrection.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace testing_files;

namespace {

const std::string kFixtures = TEST_FIXTURE_DIR "/families/";

std::string Fixture(const std::string& leaf)
{
	return ReadFile(kFixtures + leaf);
}

std::string CppSourceBytes()
{
	return "#include <iostream>\nclass Point { public: int x; };\n"
		"namespace geometry { template<typename T> class Box {}; }\n";
}

std::string PostScriptBytes()
{
	return "%!PS-Adobe-3.0\n%%Pages: 1\n%%EndComments\n"
		"/Helvetica findfont 12 scalefont setfont\n72 720 moveto (Hello) show\nshowpage\n%%EOF\n";
}

std::string EpsBytes()
{
	return "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n%%EndComments\n"
		"newpath 10 10 moveto 90 90 lineto stroke\n%%EOF\n";
}

std::string XmlBytes()
{
	return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<note>\n  <to>Reader</to>\n"
		"  <body>Hello</body>\n</note>\n";
}

std::string SvgBytes()
{
	return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\""
		" width=\"10\" height=\"10\"><rect width=\"10\" height=\"10\"/></svg>\n";
}

std::string JsonBytes()
{
	return "{\n  \"name\": \"tailwright\",\n  \"values\": [1, 2, 3],\n  \"nested\": {\"ok\": true}\n}\n";
}

// One content under one name, the name it should have after a correction,
// and the type it should carry; oldType is what the file was typed before.
struct Case {
	const char* family;
	std::string content;
	const char* name;
	const char* renamed;
	const char* type;
	const char* oldType = "";
};

class FamilyTest : public ::testing::Test {
protected:
	void Expect(const std::vector<Case>& cases)
	{
		for (const Case& row : cases) {
			SCOPED_TRACE(std::string(row.family) + ": " + row.name);
			ASSERT_FALSE(row.content.empty());
			std::string path = fDirectory / row.name;
			WriteFile(path, row.content);
			std::string printed = CorrectInProcess(path, row.oldType, [&] {
				if (row.oldType[0] != '\0')
					SetRawAttribute(path, "BEOS:TYPE", std::string(row.oldType) + '\0');
			}).printed;
			EXPECT_EQ(fDirectory.Names(), std::vector<std::string>{row.renamed}) << printed;
			std::string renamed = fDirectory / row.renamed;
			EXPECT_EQ(RawAttribute(renamed, "BEOS:TYPE"), std::string(row.type) + '\0');
			EXPECT_EQ(ReadFile(renamed), row.content);
			std::filesystem::remove(renamed);
		}
	}

	ScratchDirectory fDirectory;
};

TEST_F(FamilyTest, CAndCppSourcesAndHeaders)
{
	const char* const c = "text/x-csrc";
	const char* const cpp = "text/x-c++src";
	Expect({
		{"C", CSourceBytes(), "hello.c", "hello.c", c},
		{"C", CSourceBytes(), "hello.h", "hello.h", c},
		// libmagic calls C++ written like C "C": the C++ names stay.
		{"C", CSourceBytes(), "hello.hpp", "hello.hpp", c},
		{"C", CSourceBytes(), "hello.cc", "hello.cc", c},
		{"C", CSourceBytes(), "hello", "hello.c", c},
		// A .h serves C++ as well, and C headers often look like C++ to libmagic.
		{"C++", CppSourceBytes(), "shape.h", "shape.h", cpp},
		{"C++", CppSourceBytes(), "shape.hpp", "shape.hpp", cpp},
		{"C++", CppSourceBytes(), "shape.hh", "shape.hh", cpp},
		{"C++", CppSourceBytes(), "shape.hxx", "shape.hxx", cpp},
		{"C++", CppSourceBytes(), "shape.cpp", "shape.cpp", cpp},
		// Listed for C++ source itself, not first: text keeps the extensions
		// of its own type.
		{"C++", CppSourceBytes(), "shape.cc", "shape.cc", cpp},
		// libmagic's C and C++ are one family: neither overrules the other.
		{"C++", CppSourceBytes(), "shape.c", "shape.c", cpp},
		{"C++", CppSourceBytes(), "shape.png", "shape.cpp", cpp},
		{"C++", CppSourceBytes(), "shape", "shape.cpp", cpp},
	});
}

TEST_F(FamilyTest, PostScriptAndEps)
{
	const char* const ps = "application/postscript";
	const char* const eps = "image/x-eps";
	Expect({
		{"PostScript", PostScriptBytes(), "page.ps", "page.ps", ps},
		{"PostScript", PostScriptBytes(), "page.eps", "page.eps", ps},
		{"PostScript", PostScriptBytes(), "page.txt", "page.ps", ps},
		// libmagic's description tells EPS apart.
		{"EPS", EpsBytes(), "figure.eps", "figure.eps", eps},
		// The EPSF header declares EPS: the name of the family gives way.
		{"EPS", EpsBytes(), "figure.ps", "figure.eps", eps},
		{"EPS", EpsBytes(), "figure.png", "figure.eps", eps},
		{"EPS", EpsBytes(), "figure", "figure.eps", eps},
	});
}

TEST_F(FamilyTest, Ole2Documents)
{
	const char* const word = "application/msword";
	const char* const excel = "application/vnd.ms-excel";
	const char* const powerpoint = "application/vnd.ms-powerpoint";
	const char* const installer = "application/x-msi";
	std::string ppt = RunShell("xz -dc '" + kFixtures + "slides.ppt.xz'");
	Expect({
		{"Word", Fixture("letter.doc"), "letter.doc", "letter.doc", word},
		{"Word", Fixture("letter.doc"), "letter.xls", "letter.doc", word},
		{"Word", Fixture("letter.doc"), "letter", "letter.doc", word},
		{"Excel", Fixture("sheet.xls"), "sheet.xls", "sheet.xls", excel},
		{"Excel", Fixture("sheet.xls"), "sheet.doc", "sheet.xls", excel},
		// The database lists .ppz first for PowerPoint.
		{"PowerPoint", ppt, "slides.ppt", "slides.ppz", powerpoint},
		{"PowerPoint", ppt, "slides", "slides.ppz", powerpoint},
		{"installer", Fixture("setup.msi"), "setup.msi", "setup.msi", installer},
		{"installer", Fixture("setup.msi"), "setup.doc", "setup.msi", installer},
	});
}

TEST_F(FamilyTest, ZipContainers)
{
	const char* const zip = "application/zip";
	const char* const docx = "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
	const char* const xlsx = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
	const char* const pptx =
		"application/vnd.openxmlformats-officedocument.presentationml.presentation";
	const char* const odt = "application/vnd.oasis.opendocument.text";
	const char* const ods = "application/vnd.oasis.opendocument.spreadsheet";
	const char* const odp = "application/vnd.oasis.opendocument.presentation";
	const char* const epub = "application/epub+zip";
	// An archive libmagic sees as plain ZIP keeps a name of the types built on ZIP.
	std::vector<Case> cases;
	for (const char* name : {"game.jar", "app.apk", "addon.xpi", "report.docx", "sheet.xlsx",
		"slides.pptx", "letter.odt", "sheet.ods", "slides.odp", "book.epub", "bundle.zip"})
		cases.push_back({"ZIP", ZipBytes(), name, name, zip});
	cases.insert(cases.end(), {
		{"ZIP", ZipBytes(), "bundle.png", "bundle.zip", zip},
		{"ZIP", ZipBytes(), "bundle", "bundle.zip", zip},
		// What libmagic recognises inside the container names it.
		{"docx", Fixture("letter.docx"), "letter.docx", "letter.docx", docx},
		// A .zip names only the container: the document it declares names it.
		{"docx", Fixture("letter.docx"), "letter.zip", "letter.docx", docx},
		{"docx", Fixture("letter.docx"), "letter", "letter.docx", docx},
		{"xlsx", Fixture("sheet.xlsx"), "sheet.docx", "sheet.xlsx", xlsx},
		{"pptx", Fixture("slides.pptx"), "slides", "slides.pptx", pptx},
		{"odt", Fixture("letter.odt"), "letter.zip", "letter.odt", odt},
		{"ods", Fixture("sheet.ods"), "sheet.odt", "sheet.ods", ods},
		{"odp", Fixture("slides.odp"), "slides", "slides.odp", odp},
		{"epub", Fixture("letter.epub"), "letter.zip", "letter.epub", epub},
		{"epub", Fixture("letter.epub"), "letter.epub", "letter.epub", epub},
	});
	Expect(cases);
}

TEST_F(FamilyTest, XmlDocuments)
{
	const char* const xml = "application/xml";
	const char* const svg = "image/svg+xml";
	Expect({
		{"XML", XmlBytes(), "note.xml", "note.xml", xml},
		{"XML", XmlBytes(), "note.xslt", "note.xslt", xml},
		{"XML", XmlBytes(), "note.xsl", "note.xsl", xml},
		{"XML", XmlBytes(), "note.kml", "note.kml", xml},
		{"XML", XmlBytes(), "note.svg", "note.svg", xml},
		{"XML", XmlBytes(), "note.rss", "note.rss", xml},
		// Listed for XML itself: a kind of XML, kept.
		{"XML", XmlBytes(), "note.xsd", "note.xsd", xml},
		// Text never overrules text: XML of no known root is no signature.
		{"XML", XmlBytes(), "note.txt", "note.txt", xml},
		{"XML", XmlBytes(), "note.png", "note.xml", xml},
		{"SVG", SvgBytes(), "logo.svg", "logo.svg", svg},
		// XML's name serves all its kinds, SVG too.
		{"SVG", SvgBytes(), "logo.xml", "logo.xml", svg},
		{"SVG", SvgBytes(), "logo.txt", "logo.svg", svg},
		{"SVG", SvgBytes(), "logo", "logo.svg", svg},
	});
}

TEST_F(FamilyTest, JsonDocuments)
{
	const char* const json = "application/json";
	Expect({
		{"JSON", JsonBytes(), "data.json", "data.json", json},
		{"JSON", JsonBytes(), "data.ipynb", "data.ipynb", json},
		{"JSON", JsonBytes(), "data.txt", "data.txt", json},
		{"JSON", JsonBytes(), "data.png", "data.json", json},
		{"JSON", JsonBytes(), "data", "data.json", json},
	});
}

// mimeset gives plain text no type; a file already typed text/plain keeps
// the name of any text type, since all are text/plain too.
TEST_F(FamilyTest, PlainTextTypedBefore)
{
	const char* const plain = "text/plain";
	Expect({
		{"text", PlainTextBytes(), "notes.md", "notes.md", plain, plain},
		{"text", PlainTextBytes(), "notes.csv", "notes.csv", plain, plain},
		{"text", PlainTextBytes(), "notes.c", "notes.c", plain, plain},
		{"text", PlainTextBytes(), "notes.txt", "notes.txt", plain, plain},
		{"text", PlainTextBytes(), "notes.png", "notes.txt", plain, plain},
		{"text", PlainTextBytes(), "notes", "notes.txt", plain, plain},
	});
}

// Fonts from the Debian font packages the project installs.
TEST_F(FamilyTest, Fonts)
{
	std::string ttf = ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
	std::string otf = ReadFile("/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf");
	std::string pfb = ReadFile("/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb");
	std::string woff = ReadFile("/usr/share/fonts-font-awesome/fonts/fontawesome-webfont.woff");
	std::string woff2 = ReadFile("/usr/share/fonts-font-awesome/fonts/fontawesome-webfont.woff2");
	const char* const type1 = "application/x-font-type1";
	Expect({
		{"TrueType", ttf, "sans.ttf", "sans.ttf", "font/ttf"},
		{"TrueType", ttf, "sans.woff", "sans.ttf", "font/ttf"},
		{"TrueType", ttf, "sans", "sans.ttf", "font/ttf"},
		// The database has OpenType under TrueType: a name of OpenType stays
		// for TrueType, and "OTTO" declares OpenType against a .ttf.
		{"TrueType", ttf, "sans.otf", "sans.otf", "font/ttf"},
		{"OpenType", otf, "sans.otf", "sans.otf", "font/otf"},
		{"OpenType", otf, "sans.ttf", "sans.otf", "font/otf"},
		{"OpenType", otf, "sans.woff", "sans.otf", "font/otf"},
		{"OpenType", otf, "sans", "sans.otf", "font/otf"},
		// One type for both forms of Type 1, the ASCII one's extension first;
		// the database files Type 1 under PostScript, text, which keeps the
		// extensions of its own type.
		{"Type 1", pfb, "sans.pfb", "sans.pfb", type1},
		{"Type 1", pfb, "sans.ttf", "sans.pfa", type1},
		{"Type 1", pfb, "sans", "sans.pfa", type1},
		{"WOFF", woff, "icons.woff", "icons.woff", "font/woff"},
		{"WOFF", woff, "icons.ttf", "icons.woff", "font/woff"},
		{"WOFF2", woff2, "icons.woff2", "icons.woff2", "font/woff2"},
		{"WOFF2", woff2, "icons", "icons.woff2", "font/woff2"},
	});
}

// A user's MIME directory that reorders image/jpeg's globs and adds a type
// libmagic names but the system database lacks: the real program follows it.
class UserDatabaseTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		std::string mime = fHome / "mime";
		for (const std::string& directory : {mime, mime + "/image", mime + "/text"})
			std::filesystem::create_directory(directory);
		WriteFile(mime + "/image/jpeg.xml", TypeFile("image/jpeg",
			"<glob pattern=\"*.jpeg\"/><glob pattern=\"*.jpg\"/>"));
		WriteFile(mime + "/text/x-asm.xml", TypeFile("text/x-asm", "<glob pattern=\"*.asm\"/>"));
		WriteFile(mime + "/globs2", "50:image/jpeg:*.jpeg\n50:image/jpeg:*.jpg\n"
			"50:text/x-asm:*.asm\n");
	}

	static std::string TypeFile(const char* type, const char* globs)
	{
		return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
			"<mime-type xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\" type=\"")
			+ type + "\">" + globs + "</mime-type>\n";
	}

	// The program's command line on `leaf`; the names in the directory after it.
	std::vector<std::string> Run(const char* style, const std::string& leaf,
		const std::string& dataHome)
	{
		std::vector<std::string> environment = TestMimeDatabase(dataHome);
		environment.insert(environment.end(), {"DISPLAY", "WAYLAND_DISPLAY",
			"XDG_CONFIG_HOME=" + fHome.Path(), "XDG_RUNTIME_DIR=" + fHome.Path()});
		ProgramRun run = RunProgram({TEST_BIN_DIR "/Tailwright", style, fFiles / leaf},
			environment, 60);
		EXPECT_EQ(run.exitStatus, 0) << run.err;
		return fFiles.Names();
	}

	ScratchDirectory fHome;
	ScratchDirectory fFiles;
};

TEST_F(UserDatabaseTest, ItsGlobOrderAndItsTypesAreFollowed)
{
	const std::string assembly = "\t.section .text\n\t.globl _start\n_start:\n"
		"\tmovl $1, %eax\n\tmovl $0, %ebx\n\tint $0x80\n";
	const struct { const char* leaf; std::string content; const char* style;
		const char* user; const char* system; } cases[] = {
		{"photo.jpg", JpegBytes(), "style:correct", "photo.jpeg", "photo.jpg"},
		{"photo", JpegBytes(), "style:add", "photo.jpeg", "photo.jpg"},
		// libmagic's text/x-asm is known to the user's database only.
		{"boot", assembly, "style:add", "boot.asm", "boot"},
	};
	for (const auto& row : cases) {
		SCOPED_TRACE(row.leaf);
		WriteFile(fFiles / row.leaf, row.content);
		EXPECT_EQ(Run(row.style, row.leaf, fHome.Path()), std::vector<std::string>{row.user});
		std::filesystem::remove(fFiles / row.user);
		WriteFile(fFiles / row.leaf, row.content);
		EXPECT_EQ(Run(row.style, row.leaf, fHome / "none"), std::vector<std::string>{row.system});
		std::filesystem::remove(fFiles / row.system);
	}
}

}  // namespace

// Rule 1c: a type the content contradicts does not name text. The other
// rules' cases are lines of cases/rules.txt (rules_test.cpp); this one needs
// a type on the file before.
TEST_F(FamilyTest, RuleOneAStaleTypeNamesNoText)
{
	// Plain text whose inode once held a PNG: the type stayed, the name does.
	Expect({{"stale type", PlainTextBytes(), "notes.txt", "notes.txt", "", "image/png"}});
}
