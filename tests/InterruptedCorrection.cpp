/*
 * Cuts a correction short at a known point. The constructor installs a mimeset that leaves a
 * marker and then blocks; Run() starts the host with that mimeset first on PATH, polls for the
 * marker and kills the whole process group.
 */
#include "InterruptedCorrection.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace testing_files {

InterruptedCorrection::InterruptedCorrection()
{
	CopyPrograms(fPrefix.Path(), {TEST_ADDON_NAME, "addon-host"});
	std::filesystem::create_directories(fPrefix / "detector");
	mkfifo((fPrefix / "never").c_str(), 0600);
	WriteFile(fPrefix / "detector/mimeset", "#!/bin/sh\n: > \"" + fPrefix / "started"
		+ "\"\nexec cat \"" + fPrefix / "never" + "\"\n");
	chmod((fPrefix / "detector/mimeset").c_str(), 0755);
}

bool InterruptedCorrection::Run(const std::string& path,
	const std::vector<std::string>& environment)
{
	// A marker left by an earlier Run() would end the wait at once.
	unlink((fPrefix / "started").c_str());
	std::vector<std::string> argv = {fPrefix / TEST_PRIVATE_DIR "/addon-host",
		fPrefix / TEST_PRIVATE_DIR "/" TEST_ADDON_NAME, path};
	std::vector<std::string> changes = {"PATH=" + fPrefix / "detector" + ":/usr/bin:/bin",
		"XDG_CONFIG_HOME=" + fPrefix.Path(), "DISPLAY"};
	changes.insert(changes.end(), environment.begin(), environment.end());
	std::vector<std::string> variables = changed_environment(changes);
	std::vector<char*> args = pointers(argv);
	std::vector<char*> envp = pointers(variables);
	pid_t child = fork();
	if (child == 0) {
		setpgid(0, 0);
		int null = open("/dev/null", O_RDWR);
		dup2(null, STDOUT_FILENO);
		dup2(null, STDERR_FILENO);
		execve(args[0], args.data(), envp.data());
		_exit(127);
	}
	// Parent and child both set the group, so it exists for kill(-child) whichever of them runs
	// first.
	setpgid(child, child);
	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
	while (!Exists(fPrefix / "started") && std::chrono::steady_clock::now() < deadline)
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	kill(-child, SIGKILL);
	int status;
	waitpid(child, &status, 0);
	return Exists(fPrefix / "started");
}

}  // namespace testing_files
