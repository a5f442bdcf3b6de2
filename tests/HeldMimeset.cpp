#include "HeldMimeset.h"

#include "gui/XSession.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace testing_files {

// Counts its runs in files call0, call1...; at the held one it says its
// process id, says it holds, and reads the FIFO "go" with the shell's own
// `read`, so that ending its process ends the wait.
static std::string StandIn(const std::string& directory, size_t heldAt, const char* pause)
{
	return "#!/bin/sh\n"
		+ (pause != nullptr ? "sleep " + std::string(pause) + "\n" : std::string()) +
		"i=0\n"
		"while [ -e \"" + directory + "/call$i\" ]; do i=$((i + 1)); done\n"
		": > \"" + directory + "/call$i\"\n"
		"if [ $i -eq " + std::to_string(heldAt) + " ]; then\n"
		"\techo $$ > \"" + directory + "/pid\"\n"
		"\t: > \"" + directory + "/held\"\n"
		"\tread -r go < \"" + directory + "/go\"\n"
		"fi\n"
		"exec \"" TEST_HELPER_DIR "/mimeset\" \"$@\"\n";
}

HeldMimeset::HeldMimeset(size_t heldAt, const char* pause)
{
	mkfifo((fStandIn / "go").c_str(), 0600);
	WriteFile(fStandIn / "mimeset", StandIn(fStandIn.Path(), heldAt, pause));
	chmod((fStandIn / "mimeset").c_str(), 0755);
}

HeldMimeset::~HeldMimeset()
{
	Release();
}

std::string HeldMimeset::PathVariable() const
{
	// Before the platform's helpers, which a PATH that names them keeps after.
	return "PATH=" + fStandIn.Path() + ":" TEST_HELPER_DIR ":/usr/bin:/bin";
}

bool HeldMimeset::WaitUntilHeld()
{
	return xsession::wait_until([this] { return Exists(fStandIn / "held"); });
}

void HeldMimeset::Release()
{
	// The stand-in reads the FIFO by now, or will: the open waits for it.
	if (Exists(fStandIn / "held") && !Exists(fStandIn / "released")) {
		WriteFile(fStandIn / "released", "");
		int go = open((fStandIn / "go").c_str(), O_WRONLY);
		if (go >= 0) {
			write(go, "\n", 1);
			close(go);
		}
	}
}

void HeldMimeset::Kill()
{
	std::string pid = ReadFile(fStandIn / "pid");
	if (!pid.empty())
		kill(static_cast<pid_t>(atoi(pid.c_str())), SIGKILL);
	WriteFile(fStandIn / "released", "");
}

}  // namespace testing_files
