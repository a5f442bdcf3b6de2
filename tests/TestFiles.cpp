/*
 * Supplies tests with scratch files, captured output and child processes. RunProgram() prepares
 * its arrays through changed_environment() and pointers() before it forks, then collects the
 * output from temporary files. CopyPrograms() lays out an installed tree, which Unprivileged uses
 * when the tests run as root. The file helpers throw when they cannot read or write, while an
 * absent attribute or an abnormal exit comes back as a value.
 */
#include "TestFiles.h"

#include "DetectorServices.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_files {

ScratchDirectory::ScratchDirectory()
{
	// mkdtemp() writes the chosen name over the X's, so this has to be a writable array.
	char pattern[] = "/tmp/tailwright-test-XXXXXX";
	if (mkdtemp(pattern) == nullptr)
		throw std::runtime_error("mkdtemp failed");
	fPath = pattern;
}

ScratchDirectory::~ScratchDirectory()
{
	// Programs that had it as their runtime directory may have started a
	// detection service, which would outlive the test.
	if (Exists(fPath + "/tailwright-detector") && !EndDetectorServices(fPath))
		fprintf(stderr, "a detection service in %s outlived its test\n", fPath.c_str());
	// With an error code remove_all() reports a failed removal instead of throwing, and an
	// exception leaving a destructor would end the test program.
	std::error_code ignored;
	std::filesystem::remove_all(fPath, ignored);
}

std::vector<std::string> ScratchDirectory::Names() const
{
	std::vector<std::string> names;
	for (const auto& entry : std::filesystem::directory_iterator(fPath))
		names.push_back(entry.path().filename().string());
	// Directory iteration has no defined order; sorting lets tests compare the whole list.
	std::sort(names.begin(), names.end());
	return names;
}

static std::string FixtureFile(const char* leaf)
{
	return ReadFile(std::string(TEST_SOURCE_DIR) + "/samples/" + leaf);
}

std::string PngBytes() { return FixtureFile("holiday.jpg"); }
std::string JpegBytes() { return FixtureFile("photo.jpeg"); }
std::string PdfBytes() { return FixtureFile("invoice"); }

std::string ZipBytes()
{
	return ReadFile(std::string(TEST_SOURCE_DIR) + "/tests/fixtures/plain.zip");
}

std::string CSourceBytes()
{
	return "#include <stdio.h>\n\nint main(void)\n{\n\tprintf(\"hello\\n\");\n\treturn 0;\n}\n";
}

std::string PlainTextBytes()
{
	return "Things to remember:\n- water the plants\n- call the bank\n";
}

void WriteFile(const std::string& path, const std::string& content)
{
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out << content;
	if (!out)
		throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	if (!in)
		throw std::runtime_error("cannot read " + path);
	std::ostringstream content;
	content << in.rdbuf();
	return content.str();
}

bool Exists(const std::string& path)
{
	struct stat st;
	// lstat() does not follow links, so a dangling symbolic link counts as existing.
	return lstat(path.c_str(), &st) == 0;
}

std::string RawAttribute(const std::string& path, const char* name)
{
	std::string attribute = std::string("user.") + name;
	char buffer[4096];
	ssize_t size = lgetxattr(path.c_str(), attribute.c_str(), buffer, sizeof(buffer));
	if (size < 0)
		return "<none>";
	return std::string(buffer, size);
}

void SetRawAttribute(const std::string& path, const char* name, const std::string& value)
{
	std::string attribute = std::string("user.") + name;
	if (lsetxattr(path.c_str(), attribute.c_str(), value.data(), value.size(), 0) != 0)
		throw std::runtime_error("cannot set " + attribute);
}

int BeginCapture()
{
	// Text buffered before the capture has to reach the real output first, or it would turn up in
	// the captured string.
	fflush(stdout);
	int saved = dup(STDOUT_FILENO);
	FILE* scratch = tmpfile();
	dup2(fileno(scratch), STDOUT_FILENO);
	// Descriptor 1 keeps the file open after this; tmpfile() gave it no lasting name, so it
	// disappears once EndCapture() restores the old output.
	fclose(scratch);
	return saved;
}

std::string EndCapture(int saved)
{
	// Moves what stdio still buffers into the scratch file before its size is taken.
	fflush(stdout);
	off_t size = lseek(STDOUT_FILENO, 0, SEEK_END);
	std::string text(size, '\0');
	pread(STDOUT_FILENO, text.data(), size, 0);
	dup2(saved, STDOUT_FILENO);
	close(saved);
	return text;
}

std::string RunShell(const std::string& command, int* exitStatus)
{
	FILE* pipe = popen(command.c_str(), "r");
	if (pipe == nullptr)
		throw std::runtime_error("popen failed");
	std::string output;
	char buffer[4096];
	size_t got;
	while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
		output.append(buffer, got);
	int status = pclose(pipe);
	// A command that ends with `exit 3` gives 3; a shell killed by a signal gives -1.
	if (exitStatus != nullptr)
		*exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	return output;
}

void CopyPrograms(const std::string& prefix, const std::vector<std::string>& programs)
{
	namespace fs = std::filesystem;
	const std::string bin = prefix + "/bin/";
	const std::string helpers = prefix + "/" TEST_PRIVATE_DIR "/";
	fs::create_directories(bin);
	fs::create_directories(helpers);
	// A helper is one the build's helpers' directory holds; mimeset comes
	// as the two programs it is.
	std::vector<std::string> copied = programs;
	if (std::find(copied.begin(), copied.end(), "mimeset") != copied.end())
		copied.push_back("mimeset-alone");
	for (const std::string& program : copied) {
		// The build's helpers directory decides where a program goes: what is found there lands
		// among the helpers, the rest in bin.
		if (fs::exists(TEST_HELPER_DIR "/" + program))
			fs::copy_file(TEST_HELPER_DIR "/" + program, helpers + program);
		else
			fs::copy_file(TEST_BIN_DIR "/" + program, bin + program);
	}
	fs::copy_file(TEST_HELPER_DIR "/libtailwright-platform.so",
		helpers + "libtailwright-platform.so");
}

std::string ClosedToOthers(const std::string& path)
{
	std::filesystem::path way;
	// Only the directories above `path` are checked: for /tmp/a/b these are /, /tmp and /tmp/a,
	// not b itself.
	for (const std::filesystem::path& part : std::filesystem::path(path).parent_path()) {
		way /= part;
		struct stat status;
		if (stat(way.c_str(), &status) == 0 && (status.st_mode & S_IXOTH) == 0) {
			char mode[8];
			snprintf(mode, sizeof(mode), "%04o", static_cast<unsigned>(status.st_mode & 07777));
			return "others may not enter " + way.string() + " (mode " + mode + ")";
		}
	}
	return "";
}

Unprivileged::Unprivileged(const std::vector<std::string>& programs)
	:
	bin(TEST_BIN_DIR),
	helpers(TEST_HELPER_DIR)
{
	// Without root the build's own directories stay in use, and `before` stays empty so that
	// programs run directly.
	if (geteuid() != 0)
		return;
	unavailable = ClosedToOthers(prefix.Path());
	CopyPrograms(prefix.Path(), programs);
	// And the tests' MIME database, which lies in the build tree too.
	std::filesystem::create_directory(prefix / "share");
	std::filesystem::copy(TEST_MIME_DATA_DIR "/mime", prefix / "share/mime",
		std::filesystem::copy_options::recursive);
	// mkdtemp() made the prefix with mode 0700, which would keep nobody out; ClosedToOthers()
	// above did not look at the prefix itself.
	chmod(prefix.Path().c_str(), 0755);
	bin = prefix / "bin";
	helpers = prefix / TEST_PRIVATE_DIR;
	// setpriv drops to the unprivileged ids and then runs env, which selects the copied database
	// and starts the program whose words follow.
	before = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
		"env", "XDG_DATA_DIRS=" + (prefix / "share")};
}

std::vector<std::string> TestMimeDatabase()
{
	return TestMimeDatabase(TEST_MIME_DATA_HOME);
}

std::vector<std::string> TestMimeDatabase(const std::string& dataHome)
{
	return {"XDG_DATA_DIRS=" TEST_MIME_DATA_DIR, "XDG_DATA_HOME=" + dataHome};
}

// The test's environment with each "NAME=value" of `changes` set and each
// bare "NAME" removed.
std::vector<std::string> changed_environment(const std::vector<std::string>& changes)
{
	std::vector<std::string> result;
	for (char** entry = environ; *entry != nullptr; entry++)
		result.push_back(*entry);
	// Changes apply in order, so a later one for the same name replaces an earlier one.
	for (const std::string& change : changes) {
		std::string name = change.substr(0, change.find('='));
		std::erase_if(result, [&name](const std::string& entry) {
			// Comparing with the "=" included keeps longer names apart: a change to PATH matches
			// "PATH=/bin" but not "PATHS=x".
			return entry.compare(0, name.size() + 1, name + "=") == 0;
		});
		if (change.find('=') != std::string::npos)
			result.push_back(change);
	}
	return result;
}

// The pointers lead into `strings` itself, so the vector must outlive the result and stay
// unmodified while it is in use.
std::vector<char*> pointers(std::vector<std::string>& strings)
{
	std::vector<char*> result;
	for (std::string& string : strings)
		result.push_back(string.data());
	result.push_back(nullptr);
	return result;
}

static std::string ReadAndRemove(const std::string& path)
{
	std::string content = ReadFile(path);
	unlink(path.c_str());
	return content;
}

ProgramRun RunProgram(const std::vector<std::string>& argv,
	const std::vector<std::string>& environment, int seconds)
{
	// The child of a threaded test may not allocate: everything is built here.
	std::vector<std::string> arguments = argv;
	std::vector<std::string> variables = changed_environment(environment);
	std::vector<char*> args = pointers(arguments);
	std::vector<char*> envp = pointers(variables);
	char outPattern[] = "/tmp/tailwright-out-XXXXXX";
	char errPattern[] = "/tmp/tailwright-err-XXXXXX";
	// The originals close on exec, while the copies dup2() makes in the child do not inherit that
	// flag, so the program keeps just its standard descriptors.
	int out = mkostemp(outPattern, O_CLOEXEC);
	int err = mkostemp(errPattern, O_CLOEXEC);
	pid_t child = fork();
	if (child == 0) {
		int input = open("/dev/null", O_RDONLY);
		dup2(input, STDIN_FILENO);
		dup2(out, STDOUT_FILENO);
		dup2(err, STDERR_FILENO);
		alarm(seconds);  // survives exec: the watchdog
		// A bare name is looked up on the calling process's PATH, not on the one in `envp`.
		execvpe(args[0], args.data(), envp.data());
		// _exit() skips the stdio flush and exit handlers, which belong to the parent; 127 is also
		// the shell's status for a command not found.
		_exit(127);
	}
	close(out);
	close(err);
	int status = 0;
	waitpid(child, &status, 0);
	ProgramRun run;
	run.out = ReadAndRemove(outPattern);
	run.err = ReadAndRemove(errPattern);
	// The watchdog's alarm normally ends the program by signal, so a timeout shows as -1, not as
	// an exit code.
	run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	return run;
}

}  // namespace testing_files
