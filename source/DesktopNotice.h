// DesktopNotice: a job from the desktop ends with one notification of what
// it did (JobReport.h). A helper of ours shows it, `tailwright-undo
// --notify`, started detached with the report on its standard input: the
// job's process may end right after the job (an add-on's host does), and
// the helper waits for the answer and takes the job back on "Undo".
//
// Nothing is started where no notification service runs, and a process
// without a session bus loads nothing for it (NotificationDrivers.h).
#pragma once

#include "JobReport.h"

void NoticeOnDesktop(const JobReport& report);
