// The floor of the one-detector-process-per-file design, in one process: for
// each file the file-system work the engine cannot do without (a rename to a
// name without extension, the detector run through the shell, one attribute
// read, a rename back) and nothing more. It deliberately links nothing of the
// program, so what it measures is the design's cost and not our code's.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/xattr.h>

static const char* kTempLeaf = ".floor-TempFile";
static const char* kDetector = "floor-detector";

static std::string directory_of(const std::string& path)
{
	std::string::size_type slash = path.rfind('/');
	if (slash == std::string::npos)
		return std::string();
	return path.substr(0, slash + 1);
}

// Inside double quotes only these four are special to the shell; the corpus
// never has them, so a path that does is refused rather than escaped.
static bool quotes_safely(const char* path)
{
	return strpbrk(path, "\"$`\\") == nullptr;
}

static int detect_one(const char* path)
{
	std::string temp = directory_of(path) + kTempLeaf;
	if (renameat2(AT_FDCWD, path, AT_FDCWD, temp.c_str(), RENAME_NOREPLACE) != 0)
		return errno;

	std::string command = std::string(kDetector) + " \"" + temp + "\"";
	system(command.c_str());

	char type[256];
	ssize_t length = getxattr(temp.c_str(), "user.BEOS:TYPE", type, sizeof(type));
	int result = length > 0 ? 0 : (length < 0 ? errno : ENODATA);

	if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path, RENAME_NOREPLACE) != 0)
		return errno;
	return result;
}

int main(int argc, char** argv)
{
	int failed = 0;
	for (int i = 1; i < argc; i++) {
		int error = quotes_safely(argv[i]) ? detect_one(argv[i]) : EINVAL;
		if (error != 0) {
			fprintf(stderr, "floor: %s: %s\n", argv[i], strerror(error));
			failed++;
		}
	}
	if (failed > 0)
		fprintf(stderr, "floor: %d of %d files failed\n", failed, argc - 1);
	return failed == 0 ? 0 : 1;
}
