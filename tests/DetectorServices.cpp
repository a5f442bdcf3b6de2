#include "DetectorServices.h"

#include <dirent.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace testing_files {

static const char* const kServiceDirectory = "/tailwright-detector";
// A service between its start's fork() and exec() still runs mimeset-alone
// (which "/mimeset" finds too).
static const char* const kProgramNames[] = {"/tailwright-detector", "/mimeset"};

std::vector<std::string> ServiceSockets(const std::string& runtimeDirectory)
{
	std::vector<std::string> sockets;
	std::error_code error;
	for (const auto& entry :
		std::filesystem::directory_iterator(runtimeDirectory + kServiceDirectory, error)) {
		if (entry.path().extension() == ".socket")
			sockets.push_back(entry.path().string());
	}
	return sockets;
}

pid_t ServicePid(const std::string& socketPath)
{
	int connection = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
	sockaddr_un address = {};
	address.sun_family = AF_UNIX;
	strncpy(address.sun_path, socketPath.c_str(), sizeof(address.sun_path) - 1);
	ucred credentials = {};
	socklen_t length = sizeof(credentials);
	bool known = connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0
		&& getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0;
	close(connection);
	return known ? credentials.pid : -1;
}

static std::string read_whole(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream content;
	content << in.rdbuf();
	return content.str();
}

static bool is_detecting_program(const std::string& process)
{
	std::error_code error;
	std::string program = std::filesystem::read_symlink("/proc/" + process + "/exe", error);
	if (error)
		return false;
	for (const char* name : kProgramNames) {
		if (program.find(name) != std::string::npos)
			return true;
	}
	return false;
}

// Whether the process runs the detector, or is about to, with that runtime
// directory.
static bool is_detector_of(const std::string& process, const std::string& runtimeDirectory)
{
	if (!is_detecting_program(process))
		return false;
	std::string wanted = "XDG_RUNTIME_DIR=" + runtimeDirectory;
	std::string environment = read_whole("/proc/" + process + "/environ");
	for (size_t start = 0; start < environment.size();) {
		size_t end = environment.find('\0', start);
		if (end == std::string::npos)
			end = environment.size();
		if (environment.compare(start, end - start, wanted) == 0)
			return true;
		start = end + 1;
	}
	return false;
}

std::vector<pid_t> DetectorProcesses(const std::string& runtimeDirectory)
{
	std::vector<pid_t> processes;
	DIR* proc = opendir("/proc");
	if (proc == nullptr)
		return processes;
	while (dirent* entry = readdir(proc)) {
		std::string name = entry->d_name;
		if (name.find_first_not_of("0123456789") != std::string::npos)
			continue;
		if (is_detector_of(name, runtimeDirectory) && !HasEnded(std::stoi(name)))
			processes.push_back(std::stoi(name));
	}
	closedir(proc);
	return processes;
}

// Its threads still alive besides the first; a killed process's first
// thread is a zombie while the others are still on their way out, holding
// the files they share (the service's socket and lock) open.
static size_t other_threads(pid_t process)
{
	DIR* tasks = opendir(("/proc/" + std::to_string(process) + "/task").c_str());
	if (tasks == nullptr)
		return 0;
	size_t count = 0;
	while (dirent* entry = readdir(tasks)) {
		if (entry->d_name[0] != '.' && std::stoi(entry->d_name) != process)
			count++;
	}
	closedir(tasks);
	return count;
}

// The state letter of a process or thread from its stat file; 0 when it
// is gone. The state follows the command name, which is in parentheses.
static char state_in(const std::string& statFile)
{
	std::string status = read_whole(statFile);
	size_t close = status.rfind(')');
	if (close == std::string::npos || close + 2 >= status.size())
		return 0;
	return status[close + 2];
}

bool HasEnded(pid_t process)
{
	char state = state_in("/proc/" + std::to_string(process) + "/stat");
	return state == 0 || (state == 'Z' && other_threads(process) == 0);
}

bool HasStopped(pid_t process)
{
	std::error_code error;
	int threads = 0;
	for (const auto& task : std::filesystem::directory_iterator(
			"/proc/" + std::to_string(process) + "/task", error)) {
		char state = state_in(task.path() / "stat");
		if (state != 'T' && state != 't')
			return false;
		threads++;
	}
	return !error && threads > 0;
}

// The detectors found, each by its socket or its process; killed.
static std::vector<pid_t> kill_detectors(const std::string& runtimeDirectory)
{
	std::vector<pid_t> processes = DetectorProcesses(runtimeDirectory);
	for (const std::string& socket : ServiceSockets(runtimeDirectory)) {
		pid_t listening = ServicePid(socket);
		if (listening > 0)
			processes.push_back(listening);
	}
	for (pid_t process : processes)
		kill(process, SIGKILL);
	return processes;
}

bool EndDetectorServices(const std::string& runtimeDirectory)
{
	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	// Again until none is found: one may have been on its way to exec().
	for (std::vector<pid_t> killed; !(killed = kill_detectors(runtimeDirectory)).empty();) {
		for (pid_t process : killed) {
			while (!HasEnded(process)) {
				if (std::chrono::steady_clock::now() > deadline)
					return false;
				std::this_thread::sleep_for(std::chrono::milliseconds(5));
			}
		}
	}
	return true;
}

}  // namespace testing_files
