// Cases of corrections kept as data, one a line, as file(1) and
// shared-mime-info keep theirs:
//
//     fixture  given-name  [style]  expected-name  expected-type
//
// `fixture` is the file's content: a file under tests/fixtures/ (a path with
// a slash, "detection/clip.mov"), the machine's own file where the path is
// absolute, or one of the contents TestFiles.h writes, by name (png, jpeg,
// pdf, zip, c-source, plain-text). The file is written under `given-name`;
// after the correction with the style (add, correct or remove, where the
// file has that column) it is `expected-name` and typed `expected-type`,
// "-" for no type. Fields are separated by a tab or two spaces or more, so
// that a name may hold a single space. Empty lines and lines that start
// with "#" say nothing.
//
// The expectations are facts of the MIME database the tests run on (see
// TestMimeDatabase in TestFiles.h).
#pragma once

#include <string>
#include <vector>

namespace testing_files {

struct CorrectionCase {
	std::string where;  // "file:line", for a failure to name
	std::string content;
	std::string given;
	std::string style;  // empty where the file has no style column
	std::string expected;
	std::string type;  // empty for none
};

// The cases of tests/cases/`leaf`; a line that is no case throws, naming it.
std::vector<CorrectionCase> ReadCorrectionCases(const std::string& leaf);

}  // namespace testing_files
