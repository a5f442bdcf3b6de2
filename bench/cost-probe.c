/*
 * What one correction costs, in its parts. Each round takes the next file of
 * a directory (a copy of the corpus) and times these one after the other, so
 * that a busy machine slows every part alike:
 *
 *   nothing     cost-nothing started with posix_spawn, as system() starts the shell
 *   system      system("cost-nothing \"FILE\""): the difference is the shell's
 *   start       cost-detector start: libmagic loaded, nothing done
 *   load        cost-detector load: the magic database loaded as well
 *   detect      cost-detector detect FILE: the content named as well
 *   mimeset     mimeset FILE, the detector the engine runs, on the untyped file
 *   typed       mimeset FILE once FILE has a type: its start, the file opened
 *               and the attribute read, nothing asked of the service
 *   tiny        mimeset on an untyped file of one byte: the service asked,
 *               with next to nothing to detect
 *   open        the directory and the file opened and checked, the file
 *               locked, unlocked and closed
 *   reads       the six attribute reads of one correction (mimeset's one included)
 *   writes      its four attribute writes: the old name recorded, the type
 *               written by mimeset, each with its type code
 *   removals    its four removals: the type before detection, the record after
 *   renames     the file renamed to a temporary name and back
 *
 * It prints one line per part: its name and the mean milliseconds per round.
 * The files are left as they were found: names back, attributes removed.
 *
 *     cost-probe ROUNDS DIRECTORY MIMESET
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <spawn.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

enum Part {
	kNothing, kSystem, kStart, kLoad, kDetect, kMimeset, kTyped, kTiny, kOpen, kReads, kWrites,
	kRemovals, kRenames, kPartCount
};

static const char* const kPartNames[kPartCount] = {
	"nothing", "system", "start", "load", "detect", "mimeset", "typed", "tiny", "open", "reads",
	"writes", "removals", "renames"
};

static const char kTemp[] = ".cost-TempFile";
static const char kTinyName[] = ".cost-tiny";
static const char kType[] = "user.BEOS:TYPE";
static const char kTypeCode[] = "user.BEOS:TYPE#type";
static const char kRecord[] = "user.Tailwright:OldName";
static const char kRecordCode[] = "user.Tailwright:OldName#type";
static const char kSampleType[] = "application/x-sharedlib";

static double sNanoseconds[kPartCount];

static void die(const char* format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	fputs("cost-probe: ", stderr);
	vfprintf(stderr, format, arguments);
	fputc('\n', stderr);
	va_end(arguments);
	exit(1);
}

static double now(void)
{
	struct timespec time;
	clock_gettime(CLOCK_MONOTONIC, &time);
	return time.tv_sec * 1e9 + time.tv_nsec;
}

// Runs a program to its end, as system() runs the shell, and times it.
static void timed_run(enum Part part, char* const argv[])
{
	double start = now();
	pid_t pid;
	int status = 0;
	int started = posix_spawn(&pid, argv[0], NULL, NULL, argv, environ) == 0;
	int ended = started && waitpid(pid, &status, 0) == pid;
	sNanoseconds[part] += now() - start;
	if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
		die("%s %s failed", argv[0], argv[1] != NULL ? argv[1] : "");
}

static void timed_system(const char* command)
{
	double start = now();
	int status = system(command);
	sNanoseconds[kSystem] += now() - start;
	if (status != 0)
		die("system(%s) failed", command);
}

// A call that failed would leave its part timed wrong: the run stops.
static void expect(int ok, const char* what, const char* name)
{
	if (!ok)
		die("%s %s: %s", what, name, strerror(errno));
}

static void remove_type(const char* path)
{
	lremovexattr(path, kTypeCode);
	lremovexattr(path, kType);
}

static double sLap;

// Adds the time since the last lap to a part.
static void lap(enum Part part)
{
	double time = now();
	sNanoseconds[part] += time - sLap;
	sLap = time;
}

// The file-system calls of one correction, in the engine's order, each
// timed into its part.
static void correct_in_place(const char* directoryPath, const char* name)
{
	char value[256];
	struct stat status;
	sLap = now();
	int directory = open(directoryPath, O_PATH | O_DIRECTORY | O_CLOEXEC);
	expect(directory >= 0 && fstat(directory, &status) == 0
		&& fstatat(directory, name, &status, AT_SYMLINK_NOFOLLOW) == 0, "open", directoryPath);
	int fd = openat(directory, name, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
	expect(fd >= 0 && fstat(fd, &status) == 0 && flock(fd, LOCK_EX | LOCK_NB) == 0, "open", name);
	lap(kOpen);

	fgetxattr(fd, kType, NULL, 0);
	lap(kReads);
	expect(fsetxattr(fd, kRecord, name, strlen(name) + 1, 0) == 0
		&& fsetxattr(fd, kRecordCode, "CSTR", 4, 0) == 0, "record", name);
	lap(kWrites);
	expect(renameat2(directory, name, directory, kTemp, RENAME_NOREPLACE) == 0, "rename", name);
	lap(kRenames);
	fremovexattr(fd, kTypeCode);
	fremovexattr(fd, kType);
	lap(kRemovals);

	// mimeset's own: is there a type, then the type written.
	fgetxattr(fd, kType, NULL, 0);
	lap(kReads);
	expect(fsetxattr(fd, kType, kSampleType, sizeof(kSampleType), 0) == 0
		&& fsetxattr(fd, kTypeCode, "MIMS", 4, 0) == 0, "type", name);
	lap(kWrites);

	expect(fgetxattr(fd, kType, NULL, 0) > 0 && fgetxattr(fd, kTypeCode, value, 4) == 4
		&& fgetxattr(fd, kType, NULL, 0) > 0 && fgetxattr(fd, kType, value, sizeof(value)) > 0,
		"read type", name);
	lap(kReads);
	expect(renameat2(directory, kTemp, directory, name, RENAME_NOREPLACE) == 0, "rename", name);
	lap(kRenames);
	expect(fremovexattr(fd, kRecordCode) == 0 && fremovexattr(fd, kRecord) == 0, "record", name);
	lap(kRemovals);
	flock(fd, LOCK_UN);
	close(fd);
	close(directory);
	lap(kOpen);
}

static int regular_visible(const struct dirent* entry)
{
	return entry->d_name[0] != '.' && entry->d_type == DT_REG;
}

static void round_on(const char* directory, const char* name, const char* mimeset,
	const char* helpers)
{
	char path[PATH_MAX], tiny[PATH_MAX], nothing[PATH_MAX], detector[PATH_MAX];
	char command[PATH_MAX + 32];
	snprintf(path, sizeof(path), "%s/%s", directory, name);
	snprintf(tiny, sizeof(tiny), "%s/%s", directory, kTinyName);
	// The shell sees the path inside double quotes, where these four are special.
	if (strpbrk(path, "\"$`\\") != NULL)
		die("%s: a path the shell would not see as it is", path);
	snprintf(nothing, sizeof(nothing), "%s/cost-nothing", helpers);
	snprintf(detector, sizeof(detector), "%s/cost-detector", helpers);
	// Found on PATH by the shell, as the engine's shell finds mimeset.
	snprintf(command, sizeof(command), "cost-nothing \"%s\"", path);

	timed_run(kNothing, (char* const[]){nothing, path, NULL});
	timed_system(command);
	timed_run(kStart, (char* const[]){detector, "start", NULL});
	timed_run(kLoad, (char* const[]){detector, "load", NULL});
	timed_run(kDetect, (char* const[]){detector, "detect", path, NULL});
	timed_run(kMimeset, (char* const[]){(char*)mimeset, path, NULL});
	remove_type(path);
	expect(lsetxattr(path, kType, kSampleType, sizeof(kSampleType), 0) == 0
		&& lsetxattr(path, kTypeCode, "MIMS", 4, 0) == 0, "type", path);
	timed_run(kTyped, (char* const[]){(char*)mimeset, path, NULL});
	remove_type(path);
	remove_type(tiny);
	timed_run(kTiny, (char* const[]){(char*)mimeset, tiny, NULL});
	correct_in_place(directory, name);
	remove_type(path);
}

int main(int argc, char** argv)
{
	if (argc != 4)
		die("usage: cost-probe ROUNDS DIRECTORY MIMESET");
	long rounds = strtol(argv[1], NULL, 10);
	const char* directory = argv[2];
	const char* mimeset = argv[3];
	if (rounds <= 0)
		die("bad ROUNDS");

	// The helpers lie beside the probe; the shell finds them first on PATH.
	char helpers[PATH_MAX];
	ssize_t length = readlink("/proc/self/exe", helpers, sizeof(helpers) - 1);
	if (length <= 0)
		die("cannot find its own directory");
	helpers[length] = '\0';
	*strrchr(helpers, '/') = '\0';
	const char* inherited = getenv("PATH");
	char searchPath[PATH_MAX * 2];
	snprintf(searchPath, sizeof(searchPath), "%s:%s", helpers, inherited != NULL ? inherited : "");
	setenv("PATH", searchPath, 1);

	char tiny[PATH_MAX];
	snprintf(tiny, sizeof(tiny), "%s/%s", directory, kTinyName);
	FILE* one = fopen(tiny, "w");
	expect(one != NULL && fputc('x', one) != EOF && fclose(one) == 0, "create", tiny);

	struct dirent** files;
	int count = scandir(directory, &files, regular_visible, alphasort);
	if (count <= 0)
		die("no files in %s", directory);
	// Spread over the whole directory, whatever the number of rounds.
	long stride = count > rounds ? count / rounds : 1;
	for (long i = 0; i < rounds; i++)
		round_on(directory, files[(i * stride) % count]->d_name, mimeset, helpers);

	unlink(tiny);
	for (int part = 0; part < kPartCount; part++)
		printf("%s %.4f\n", kPartNames[part], sNanoseconds[part] / rounds / 1e6);
	return 0;
}
