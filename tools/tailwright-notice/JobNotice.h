// JobNotice: the notification of a job from the desktop at its end, and
// what its answer asks for. It takes the place of the job's progress
// notification, says what the job did (JobReport.h) and offers "Undo" where
// the job can be taken back and "Details" where its whole report was
// written; it is resident: it stays until the person dismisses it, where
// the service allows. "Undo" takes the job back (JobUndo.h) and says how
// in its place, which ends the wait; "Details" opens the report with the
// desktop's viewer (xdg-open) and the wait goes on.
//
// Threading: one thread.
#pragma once

#include <DesktopNotification.h>
#include <JobReport.h>

class JobNotice {
public:
	explicit JobNotice(const JobReport& report);

	// B_OK once it is shown with something to answer.
	status_t Show();
	// Waits for its answers and acts on them, `lifetime` at most; once that
	// has passed, a notification still shown loses its actions (its last
	// line names the command that takes the job back).
	void Answer(bigtime_t lifetime);

private:
	// Whether to wait on.
	bool _Act(const NotificationAnswer& answer);
	void _TakeBack();
	void _OpenDetails();

	const JobReport& fReport;
	DesktopNotification fNotification;
	// Closed, yet a service may keep it answerable in its history.
	bool fClosed;
};
