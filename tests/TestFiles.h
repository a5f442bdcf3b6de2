// Real files for tests: a scratch directory, file contents that libmagic
// recognises, attributes read back raw, and captured standard output.
#pragma once

#include <string>
#include <vector>

namespace testing_files {

// A fresh directory under /tmp, removed with everything in it at the end,
// after the detection services that programs given it as their runtime
// directory left.
class ScratchDirectory {
public:
	ScratchDirectory();
	~ScratchDirectory();
	const std::string& Path() const { return fPath; }
	std::string operator/(const std::string& leaf) const { return fPath + "/" + leaf; }
	std::vector<std::string> Names() const;  // sorted, dot files included

private:
	std::string fPath;
};

std::string PngBytes();
std::string JpegBytes();
std::string PdfBytes();
std::string ZipBytes();
std::string CSourceBytes();
std::string PlainTextBytes();

void WriteFile(const std::string& path, const std::string& content);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);

// The raw value of user.NAME, as getfattr shows it; "<none>" when absent.
std::string RawAttribute(const std::string& path, const char* name);
void SetRawAttribute(const std::string& path, const char* name, const std::string& value);

// Runs `body` with standard output going to a string, and returns it.
template<typename Body> std::string CaptureStdout(Body body);
int BeginCapture();
std::string EndCapture(int saved);

template<typename Body> std::string CaptureStdout(Body body)
{
	int saved = BeginCapture();
	body();
	return EndCapture(saved);
}

// Runs a command line through /bin/sh, returning what it printed on stdout.
std::string RunShell(const std::string& command, int* exitStatus = nullptr);

// What a program printed and how it ended.
struct ProgramRun {
	std::string out;
	std::string err;
	int exitStatus = -1;  // -1: killed by a signal, or by the watchdog
};

// The named programs of the build as they are installed under `prefix`: the
// program in `prefix`/bin; helpers (addon-host, mimeset and with it
// mimeset-alone), the add-on and the platform library, the only other part
// of it, in `prefix`/lib/tailwright.
void CopyPrograms(const std::string& prefix, const std::vector<std::string>& programs);

// Why another user cannot reach `path`: the first directory on the way that
// others may not enter (a root made by mktemp is mode 0700, say), or empty.
std::string ClosedToOthers(const std::string& path);

// Somebody who cannot open what root can, to run programs as: as root,
// nobody, with a copy of the programs (and the platform library) and of the
// tests' MIME database under a prefix everybody may read, since the build
// tree may lie in a checkout only its owner can enter; otherwise the user,
// with the build's programs and database.
struct Unprivileged {
	explicit Unprivileged(const std::vector<std::string>& programs);

	// Why nobody cannot reach the prefix (ClosedToOthers), or empty: a test
	// skips with it.
	std::string unavailable;
	ScratchDirectory prefix;
	std::string bin;  // the programs' directory
	std::string helpers;  // the helpers' directory
	std::vector<std::string> before;  // the words that go before a program
};

// The MIME database the tests run on: the types of shared-mime-info's own
// package and the tests' own (tests/mime/tailwright-tests.xml), compiled into
// the build tree, so that what other programs add to /usr/share/mime changes
// no test. ctest starts every test with it selected as the system's database
// and with a user directory that does not exist (tests/CMakeLists.txt); a
// test that asks the machine's own database says so. These are the changes
// that select it, as RunProgram and changed_environment take them; with
// `dataHome`, that is the user's data directory, whose mime/ holds a user's
// own database.
std::vector<std::string> TestMimeDatabase();
std::vector<std::string> TestMimeDatabase(const std::string& dataHome);

// The test's environment with each "NAME=value" of `changes` set and each
// bare "NAME" removed.
std::vector<std::string> changed_environment(const std::vector<std::string>& changes);

// The strings as an argv-style array, ended by a null pointer.
std::vector<char*> pointers(std::vector<std::string>& strings);

// Runs `argv` (argv[0] a path, or a name looked up on PATH) with standard
// input from /dev/null, after setting each "NAME=value" of `environment` and
// unsetting each bare "NAME"; killed after `seconds`.
ProgramRun RunProgram(const std::vector<std::string>& argv,
	const std::vector<std::string>& environment = {}, int seconds = 60);

}  // namespace testing_files
