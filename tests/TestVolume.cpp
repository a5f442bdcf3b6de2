#include "TestVolume.h"

#include <SystemCalls.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace testing_files {

namespace {

const std::vector<std::string> kToolPath = {"PATH=/usr/sbin:/usr/bin:/sbin:/bin"};
const char* const kSeamFaults = "fgetxattr=EOPNOTSUPP*,fsetxattr=EOPNOTSUPP*,"
	"fremovexattr=EOPNOTSUPP*,renameat2=EINVAL*,linkat=EPERM*";

bool HasTool(const std::string& name)
{
	for (const char* directory : {"/usr/sbin/", "/usr/bin/", "/sbin/", "/bin/"}) {
		if (access((directory + name).c_str(), X_OK) == 0)
			return true;
	}
	return false;
}

// What a step printed, for saying why it failed.
std::string Run(const std::vector<std::string>& argv, int* status)
{
	ProgramRun run = RunProgram(argv, kToolPath, 30);
	*status = run.exitStatus;
	return run.out + run.err;
}

bool IsMounted(const std::string& path)
{
	std::ifstream mounts("/proc/self/mountinfo");
	std::string line;
	while (std::getline(mounts, line)) {
		if (line.find(" " + path + " ") != std::string::npos)
			return true;
	}
	return false;
}

}  // namespace

TestVolume::TestVolume(Kind kind)
	:
	fKind(kind),
	fImage(fImages / "volume.img")
{
	if (kind != kSeam && _Make())
		_Mount();
}

TestVolume::~TestVolume()
{
	_Unmount(false);
	if (!fLoopDevice.empty()) {
		int status;
		Run({"losetup", "-d", fLoopDevice}, &status);
	}
}

const char* TestVolume::Name(Kind kind)
{
	const char* const names[] = {"Seam", "Fat", "Exfat", "Ntfs"};
	return names[kind];
}

void TestVolume::_Fail(const std::string& why)
{
	if (fUnavailable.empty())
		fUnavailable = std::string(Name(fKind)) + ": " + why;
}

// A fresh image of the volume's kind; exFAT's FUSE daemon, run by root,
// takes only a block device, so a loop device stands for the stick.
bool TestVolume::_Make()
{
	const struct { Kind kind; std::vector<std::string> tools; std::vector<std::string> make; }
	kinds[] = {
		{kFat, {"mkfs.vfat", "fusefat"}, {"mkfs.vfat", "-F", "32", fImage}},
		{kExfat, {"mkfs.exfat", "mount.exfat-fuse", "losetup"}, {"mkfs.exfat", fImage}},
		{kNtfs, {"mkntfs", "ntfs-3g"}, {"mkntfs", "-F", "-Q", fImage}},
	};
	if (geteuid() != 0 || access("/dev/fuse", R_OK | W_OK) != 0) {
		_Fail("needs root and /dev/fuse to mount with FUSE");
		return false;
	}
	for (const auto& row : kinds) {
		if (row.kind != fKind)
			continue;
		for (const std::string& tool : row.tools) {
			if (!HasTool(tool)) {
				_Fail(tool + " is not installed");
				return false;
			}
		}
		WriteFile(fImage, "");
		truncate(fImage.c_str(), 64 << 20);
		int status;
		std::string said = Run(row.make, &status);
		if (status != 0) {
			_Fail("cannot make the image: " + said);
			return false;
		}
	}
	if (fKind == kExfat) {
		ProgramRun run = RunProgram({"losetup", "-f", "--show", fImage}, kToolPath, 30);
		if (run.exitStatus != 0 || run.out.empty()) {
			_Fail("no loop device: " + run.err);
			return false;
		}
		fLoopDevice = run.out.substr(0, run.out.find('\n'));
	}
	return true;
}

// The daemon in the foreground, as a child of the test, so that it can be
// waited for and killed by its id.
bool TestVolume::_Mount()
{
	std::vector<std::string> argv;
	if (fKind == kFat)
		argv = {"fusefat", "-f", "-o", "rw+", fImage, Path()};
	else if (fKind == kExfat)
		argv = {"mount.exfat-fuse", "-d", fLoopDevice, Path()};
	else
		argv = {"ntfs-3g", "-o", "no_detach", fImage, Path()};
	std::vector<std::string> variables = changed_environment(kToolPath);
	std::vector<char*> args = pointers(argv);
	std::vector<char*> envp = pointers(variables);
	std::string log = fImages / "daemon.log";
	fDaemon = fork();
	if (fDaemon == 0) {
		int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
		dup2(out, STDOUT_FILENO);
		dup2(out, STDERR_FILENO);
		execvpe(args[0], args.data(), envp.data());
		_exit(127);
	}
	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
	while (!IsMounted(Path()) && std::chrono::steady_clock::now() < deadline) {
		if (waitpid(fDaemon, nullptr, WNOHANG) == fDaemon) {
			fDaemon = -1;
			break;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	if (!IsMounted(Path())) {
		_Fail("the volume did not mount: " + ReadFile(log));
		return false;
	}
	return true;
}

void TestVolume::_Unmount(bool lazily)
{
	int status = 0;
	if (IsMounted(Path())) {
		Run({"umount", Path()}, &status);
		if (status != 0 || lazily)
			Run({"umount", "-l", Path()}, &status);
	}
	if (fDaemon <= 0)
		return;
	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	while (waitpid(fDaemon, nullptr, WNOHANG) == 0) {
		if (std::chrono::steady_clock::now() > deadline) {
			kill(fDaemon, SIGKILL);
			waitpid(fDaemon, nullptr, 0);
			break;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	fDaemon = -1;
}

bool TestVolume::PowerCut()
{
	if (fDaemon > 0) {
		kill(fDaemon, SIGKILL);
		waitpid(fDaemon, nullptr, 0);
		fDaemon = -1;
		_Unmount(true);
	}
	std::filesystem::remove_all(fRuntime / "attributes");
	return fKind == kSeam || _Mount();
}

std::vector<std::string> TestVolume::Environment() const
{
	std::vector<std::string> environment = {"XDG_RUNTIME_DIR=" + fRuntime.Path()};
	environment.push_back(fKind == kSeam ? std::string("TAILWRIGHT_FAULTS=") + kSeamFaults
		: "TAILWRIGHT_FAULTS");
	return environment;
}

void TestVolume::Arm() const
{
	if (fKind != kSeam)
		return;
	for (sys::Call call : {sys::Call::FGetXattr, sys::Call::FSetXattr, sys::Call::FRemoveXattr})
		sys::InjectFault(call, EOPNOTSUPP, 0, sys::kEveryCall);
	sys::InjectFault(sys::Call::RenameAt2, EINVAL, 0, sys::kEveryCall);
	sys::InjectFault(sys::Call::LinkAt, EPERM, 0, sys::kEveryCall);
}

void TestVolume::Disarm() const
{
	sys::ClearFaults();
}

}  // namespace testing_files
