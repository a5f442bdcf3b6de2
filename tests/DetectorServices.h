// The detection services that tests start, found and ended: a service
// outlives the mimeset that started it, so every test that gives programs a
// runtime directory ends the services there (ScratchDirectory does so for
// its own directory).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testing_files {

// The sockets in the runtime directory's service directory.
std::vector<std::string> ServiceSockets(const std::string& runtimeDirectory);

// The process listening on the socket, by the connection's peer
// credentials; -1 when nothing listens there.
pid_t ServicePid(const std::string& socketPath);

// Every detector process started with this runtime directory, listening
// or not yet.
std::vector<pid_t> DetectorProcesses(const std::string& runtimeDirectory);

// Whether the process has ended (gone, or a zombie).
bool HasEnded(pid_t process);

// Whether every thread of the process has stopped: kill() only asks.
bool HasStopped(pid_t process);

// Kills every detector process of the runtime directory and waits until
// they have ended; false when one outlived the wait.
bool EndDetectorServices(const std::string& runtimeDirectory);

}  // namespace testing_files
