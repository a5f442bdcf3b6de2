/*
 * Shows the notification of a finished job, then turns the answers to it into actions until one of
 * them or the deadline ends the wait. Show() comes first, and Answer() has something to wait for
 * only when that returned B_OK. Answer() hands each event to _Act(), whose result decides whether
 * the loop goes on. The same notification object serves throughout, so its text and actions are
 * changed in place and then shown again.
 */
#include "JobNotice.h"

#include <DetachedHelper.h>
#include <JobUndo.h>
#include <OS.h>

#include <cstdio>

static const char* const kApplication = "Tailwright";
static const char* const kUndoKey = "undo";
static const char* const kDetailsKey = "details";

JobNotice::JobNotice(const JobReport& report)
	:
	fReport(report),
	fNotification(kApplication),
	fClosed(false)
{
}

status_t JobNotice::Show()
{
	status_t status = fNotification.Connect();
	if (status != B_OK)
		return status;
	fNotification.SetReplaces(fReport.ProgressNotification());
	fNotification.SetSummary(fReport.Summary().String());
	fNotification.SetBody(fReport.Body().String());
	fNotification.SetResident(true);
	const bool answerable = fNotification.HasCapability("actions");
	if (answerable && fReport.CanUndo())
		fNotification.AddAction(kUndoKey, "Undo");
	if (answerable && fReport.ReportPath().Length() > 0)
		fNotification.AddAction(kDetailsKey, "Details");
	status = fNotification.Show();
	if (status != B_OK)
		return status;
	// B_NOT_ALLOWED here means that the notification was shown but offers no action, so the caller
	// has nothing to wait for and skips Answer().
	return answerable && (fReport.CanUndo() || fReport.ReportPath().Length() > 0)
		? B_OK : B_NOT_ALLOWED;
}

void JobNotice::Answer(bigtime_t lifetime)
{
	const bigtime_t deadline = system_time() + lifetime;
	for (;;) {
		// Measured anew each round, so that opening the details does not prolong the wait: with a
		// lifetime of 8 hours and an answer after 3, the next wait lasts 5 at most.
		const bigtime_t left = deadline - system_time();
		NotificationAnswer answer;
		status_t status = left > 0 ? fNotification.WaitForAnswer(left, &answer) : B_TIMED_OUT;
		if (status == B_TIMED_OUT)
			break;
		if (status != B_OK || !_Act(answer))
			return;
	}
	// One that expired during the wait is left alone, since showing it again would bring it back
	// to the screen.
	if (!fClosed) {
		fNotification.RemoveActions();
		fNotification.Show();
	}
}

bool JobNotice::_Act(const NotificationAnswer& answer)
{
	switch (answer.kind) {
		case NotificationAnswer::kActionChosen:
			if (answer.action == kUndoKey) {
				_TakeBack();
				return false;
			}
			if (answer.action == kDetailsKey)
				_OpenDetails();
			// Any other key is no request.
			return true;
		case NotificationAnswer::kClosed:
			// Dismissed, or taken away: by the notification protocol nothing
			// answers a closed notification, and dunst drops its actions.
			// Expired, it may still be answered from a history.
			fClosed = true;
			return answer.reason == NotificationAnswer::kExpired
				|| answer.reason == NotificationAnswer::kUndefined;
		case NotificationAnswer::kServiceGone:
			return false;
	}
	return false;
}

void JobNotice::_TakeBack()
{
	RenameJournal journal;
	UndoResult result;
	UndoJob(&journal, fReport.Job(), fReport.Time(), &result);
	fNotification.RemoveActions();
	fNotification.SetResident(false);
	if (result.refusal != UndoRefusal::kNone) {
		fNotification.SetSummary("Nothing taken back");
		fNotification.SetBody(UndoHeadline(result).String());
		fNotification.Show();
		return;
	}
	// Two counts of 20 digits make a line of 59 characters, so either form fits.
	char summary[80];
	if (result.notPutBack.empty()) {
		snprintf(summary, sizeof(summary), "Put back %zu %s", result.putBack.size(),
			result.putBack.size() == 1 ? "file" : "files");
	} else {
		snprintf(summary, sizeof(summary), "Put back %zu of %zu files", result.putBack.size(),
			result.Total());
	}
	BString body;
	for (const BString& line : UndoLines(result)) {
		if (body.Length() > 0)
			body << "\n";
		body << line;
	}
	fNotification.SetSummary(summary);
	fNotification.SetBody(body.String());
	fNotification.Show();
}

void JobNotice::_OpenDetails()
{
	// The viewer is the desktop's, and may take its time: it is started on
	// its own, and nothing waits for it (main.cpp reaps it).
	start_detached_helper({"xdg-open", fReport.ReportPath().String()}, nullptr, 0);
}
