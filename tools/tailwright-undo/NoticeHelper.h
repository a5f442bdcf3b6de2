// The notification of a job from the desktop (`tailwright-undo --notify`):
// started detached by the job (DesktopNotice.h) with the job's report on
// standard input, it takes the report, lets its starter go, shows the
// notification, waits a bounded time for its answer and takes the job back
// on "Undo", saying so in a notification that replaces the first.
#pragma once

// The process's exit status: 0 once the report was taken, in the first
// process, which ends then, and in the one that goes on; 1 when standard
// input holds no report.
int NotifyJob();
