/*
 * Sets up a volume in two steps: a formatting tool makes an image, then a forked FUSE daemon
 * mounts it. The first step to fail records its reason through _Fail and stops the rest, so a test
 * can skip with an explanation. The seam kind takes neither step: injected system-call faults
 * limit it, reaching programs through Environment() and the test process through Arm(). Mounting,
 * unmounting and the power cut share fDaemon, which is positive only while a daemon is still to be
 * reaped.
 */
#include "TestVolume.h"

#include <SystemCalls.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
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
// The same five calls and errors that Arm() injects, in text form for programs. Change both
// together, or programs and the test process would meet different volumes.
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

ProgramRun RunTool(const std::vector<std::string>& argv)
{
	return RunProgram(argv, kToolPath, 30);
}

// The test process's mounts in a namespace of its own, which dies with the
// process and its daemons: a test killed by its watchdog leaves no mount
// behind on the machine.
void EnterPrivateMounts()
{
	// The static runs this once per process, however many volumes a test makes. Making the tree
	// private matters as much as unshare: under a shared root, new mounts would still propagate to
	// the machine's own namespace.
	static bool entered = unshare(CLONE_NEWNS) == 0
		&& mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
	(void)entered;
}

bool IsMounted(const std::string& path)
{
	std::ifstream mounts("/proc/self/mountinfo");
	std::string line;
	while (std::getline(mounts, line)) {
		// The blanks on both sides match a whole field, so /tmp/a is not taken for mounted because
		// /tmp/ab is.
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
}

const char* TestVolume::Name(Kind kind)
{
	// Indexed by Kind, so the order must follow the enum.
	const char* const names[] = {"Seam", "Fat", "Exfat", "Ntfs"};
	return names[kind];
}

void TestVolume::_Fail(const std::string& why)
{
	// Keeps the first reason; a later failure is usually a consequence of it.
	if (fUnavailable.empty())
		fUnavailable = std::string(Name(fKind)) + ": " + why;
}

// A fresh image of the volume's kind.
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
	EnterPrivateMounts();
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
		// Extends the empty file to 64 MiB (64 << 20 = 67108864 bytes) without writing data, so
		// the image starts sparse.
		truncate(fImage.c_str(), 64 << 20);
		ProgramRun made = RunTool(row.make);
		if (made.exitStatus != 0) {
			_Fail("cannot make the image: " + made.out + made.err);
			return false;
		}
	}
	return true;
}

// The daemon in the foreground, as a child of the test, so that it can be
// waited for and killed by its id, and dies with the test. exFAT's daemon,
// run by root, takes only a block device: a loop device stands for the
// stick, detached as soon as it is in use, so that it goes with the daemon.
bool TestVolume::_Mount()
{
	std::string loop;
	if (fKind == kExfat) {
		ProgramRun run = RunTool({"losetup", "-f", "--show", fImage});
		if (run.exitStatus != 0 || run.out.empty()) {
			_Fail("no loop device: " + run.err);
			return false;
		}
		loop = run.out.substr(0, run.out.find('\n'));
	}
	std::vector<std::string> argv;
	if (fKind == kFat)
		argv = {"fusefat", "-f", "-o", "rw+", fImage, Path()};
	else if (fKind == kExfat)
		argv = {"mount.exfat-fuse", "-d", loop, Path()};
	else
		argv = {"ntfs-3g", "-o", "no_detach", fImage, Path()};
	std::vector<std::string> variables = changed_environment(kToolPath);
	std::vector<char*> args = pointers(argv);
	std::vector<char*> envp = pointers(variables);
	std::string log = fImages / "daemon.log";
	// Taken before the fork, for the child to compare with. The argument arrays and the log path
	// are also built beforehand, which leaves the child little more than system calls to make.
	pid_t parent = getpid();
	fDaemon = fork();
	if (fDaemon == 0) {
		prctl(PR_SET_PDEATHSIG, SIGKILL);
		// The death signal covers only a parent that dies after prctl. If the test had already
		// gone, the child has another parent by now and must leave by itself.
		if (getppid() != parent)
			_exit(127);
		int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
		dup2(out, STDOUT_FILENO);
		dup2(out, STDERR_FILENO);
		execvpe(args[0], args.data(), envp.data());
		_exit(127);
	}
	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
	while (!IsMounted(Path()) && std::chrono::steady_clock::now() < deadline) {
		if (waitpid(fDaemon, nullptr, WNOHANG) == fDaemon) {
			// waitpid has reaped the daemon, so its id may be reused; forgetting it keeps _Unmount
			// from waiting for or killing a stranger.
			fDaemon = -1;
			break;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	// Runs after a failed mount too, so that no loop device stays attached.
	if (!loop.empty())
		RunTool({"losetup", "-d", loop});
	if (!IsMounted(Path())) {
		_Fail("the volume did not mount: " + ReadFile(log));
		return false;
	}
	return true;
}

void TestVolume::_Unmount(bool lazily)
{
	// A lazy call skips the plain umount, while an ordinary one falls back to the lazy form when
	// umount fails, for example on a busy volume.
	if (IsMounted(Path()) && (lazily || RunTool({"umount", Path()}).exitStatus != 0))
		RunTool({"umount", "-l", Path()});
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
		// The daemon dies before the unmount, since an orderly unmount would give it the chance to
		// write out what it holds. The dead mount is then only detached, and _Mount reuses the
		// same image.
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
	// A real volume gets the bare name, which removes the variable, so faults inherited from the
	// test's environment cannot reach its programs.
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
