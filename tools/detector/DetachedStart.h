// Starts a program on its own: in a session of its own, a child of nobody
// the caller waits for, with /dev/null for its standard streams and no other
// descriptor of the caller. The caller's environment goes with it, but for
// TAILWRIGHT_FAULTS in a tree built for tests: faults are armed for the
// process under test, not for a service that outlives it.
#pragma once

#include <SupportDefs.h>

#include <string>

status_t StartDetached(const std::string& program);

// The user's detection service, for the files after this one: started
// detached when the user has a runtime directory and the detector is
// installed beside the running program; a service that finds another
// already there ends at once.
status_t StartDetectionService();
