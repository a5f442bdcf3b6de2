/*
 * Turns a case file into CorrectionCase values for the tests. ReadCorrectionCases goes through it
 * line by line, Fields splits each line that isn't skipped, and Content reads or makes the bytes
 * its first field asks for, so an unknown fixture throws before any case is returned.
 */
#include "CorrectionCases.h"

#include "TestFiles.h"

#include <fstream>
#include <map>
#include <regex>
#include <stdexcept>

namespace testing_files {

static std::string Content(const std::string& fixture)
{
	// An absolute path holds a slash too, so it must be tested before the relative one.
	if (fixture[0] == '/')
		return ReadFile(fixture);
	if (fixture.find('/') != std::string::npos)
		return ReadFile(TEST_FIXTURE_DIR "/" + fixture);
	static const std::map<std::string, std::string (*)()> kWritten = {
		{"png", PngBytes}, {"jpeg", JpegBytes}, {"pdf", PdfBytes}, {"zip", ZipBytes},
		{"c-source", CSourceBytes}, {"plain-text", PlainTextBytes},
	};
	auto written = kWritten.find(fixture);
	if (written == kWritten.end())
		throw std::runtime_error("no fixture '" + fixture + "'");
	return written->second();
}

// The fields of a line, between runs of blanks that hold a tab or two spaces.
static std::vector<std::string> Fields(const std::string& line)
{
	static const std::regex kSeparator("[ \t]*(\t|  )[ \t]*");
	std::vector<std::string> fields;
	// Index -1 picks the text between separators: "png  my photo" gives "png" and "my photo", as
	// one space is no separator.
	for (std::sregex_token_iterator field(line.begin(), line.end(), kSeparator, -1), end;
		field != end; ++field) {
		if (field->length() > 0)
			fields.push_back(*field);
	}
	return fields;
}

std::vector<CorrectionCase> ReadCorrectionCases(const std::string& leaf)
{
	std::ifstream in(TEST_SOURCE_DIR "/tests/cases/" + leaf);
	if (!in)
		throw std::runtime_error("cannot read tests/cases/" + leaf);
	std::vector<CorrectionCase> cases;
	std::string line;
	// Skipped lines are counted too, so that `where` gives the line's place in the file.
	for (int number = 1; std::getline(in, line); number++) {
		if (line.empty() || line[0] == '#')
			continue;
		std::string where = leaf + ":" + std::to_string(number);
		std::vector<std::string> fields = Fields(line);
		// Four fields mean no style: an empty one goes in at index 2, which puts the expected name
		// and type at 3 and 4 either way.
		if (fields.size() == 4)
			fields.insert(fields.begin() + 2, "");
		if (fields.size() != 5)
			throw std::runtime_error(where + ": not four or five fields");
		if (!fields[2].empty() && fields[2] != "add" && fields[2] != "correct"
			&& fields[2] != "remove")
			throw std::runtime_error(where + ": no style '" + fields[2] + "'");
		cases.push_back({where, Content(fields[0]), fields[1], fields[2], fields[3],
			fields[4] == "-" ? "" : fields[4]});
	}
	return cases;
}

}  // namespace testing_files
