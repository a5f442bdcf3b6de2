// DesktopNotice: a job from the desktop ends with one notification of what
// it did (JobReport.h). A helper of ours, tailwright-notice, shows it in the
// place of the job's progress notification, if there was one, and waits
// for its answer: started detached with the report on its standard input,
// it outlives the job's process, which may end right after the job (an
// add-on's host does).
//
// A process without a session bus starts nothing.
#pragma once

#include <JobReport.h>

// B_OK once the helper has the report; B_NO_INIT where nothing is started.
status_t NoticeOnDesktop(const JobReport& report);
