// tailwright-notice: the notification of a job from the desktop at its end
// (JobNotice.h). The job starts it (source/DesktopNotice.h) with the job's
// report on standard input, a flattened message; it takes the report, lets
// the job go on (its first process ends, as DetachedHelper.h says) and
// shows the notification, then waits for its answer:
//
//   - until "Undo" has taken the job back;
//   - until the notification was dismissed or taken away, after which
//     nothing can answer it;
//   - until the service or the session bus goes away;
//   - for kLifetime at most.
//
// A resident notification may stay on the screen for days; the wait ends
// after a working day, long after anyone still reaches for the Undo of a
// job, and the notification then loses its actions. However it ends, its
// last line says that `tailwright-undo JOB` takes the job back. Waiting, the
// helper sleeps in poll(); it holds the memory of one small process.
//
// Exit status: 0 once the report was taken, 1 when standard input holds no
// report.

#include "JobNotice.h"

#include <JobReport.h>
#include <Message.h>

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

static const bigtime_t kLifetime = 8 * 3600 * 1000000LL;
// Far more than any report holds; more is not one of ours.
static const size_t kMaxInput = 1024 * 1024;

static bool ReadReport(JobReport* report)
{
	std::string input;
	char buffer[65536];
	for (;;) {
		ssize_t got = read(STDIN_FILENO, buffer, sizeof(buffer));
		if (got < 0 && errno == EINTR)
			continue;
		if (got < 0 || input.size() + got > kMaxInput)
			return false;
		if (got == 0)
			break;
		input.append(buffer, got);
	}
	BMessage archive;
	return archive.Unflatten(input.data(), input.size()) == B_OK
		&& report->Unarchive(archive) == B_OK;
}

#if TW_FAULT_HOOKS
// A tree built for tests lets a test wait less: seconds.
static bigtime_t Lifetime()
{
	const char* seconds = getenv("TAILWRIGHT_NOTICE_LIFETIME");
	return seconds != nullptr ? atoll(seconds) * 1000000LL : kLifetime;
}
#else
static bigtime_t Lifetime()
{
	return kLifetime;
}
#endif

int main()
{
	JobReport report;
	if (!ReadReport(&report))
		return 1;
	// The job waits for the first process alone.
	pid_t child = fork();
	if (child != 0)
		return child > 0 ? 0 : 1;
	// The viewers it starts are reaped by the kernel.
	signal(SIGCHLD, SIG_IGN);
	JobNotice notice(report);
	if (notice.Show() == B_OK)
		notice.Answer(Lifetime());
	return 0;
}
