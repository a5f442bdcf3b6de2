#include "NoticeHelper.h"

#include "JobUndo.h"

#include <JobReport.h>

#include <Message.h>
#include <NotificationDrivers.h>

#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

static const char* const kApplication = "Tailwright";
static const char* const kUndoKey = "undo";
static const char* const kUndoLabel = "Undo";
// Far more than any report holds; more is not one of ours.
static const size_t kMaxInput = 16 * 1024 * 1024;
// How long Undo is offered; the notification is taken away then, so that
// no Undo is left that nobody would answer.
static const bigtime_t kAnswerPatience = 15 * 60 * 1000000LL;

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

static NotificationContent UndoneContent(const UndoResult& result, uint32 replaces, bool markup)
{
	NotificationContent content;
	content.replaces = replaces;
	if (result.refusal != UndoRefusal::kNone) {
		content.summary = "Nothing taken back";
		content.body = MarkupEscaped(UndoHeadline(result), markup).String();
		return content;
	}
	char summary[80];
	if (result.notPutBack.empty()) {
		snprintf(summary, sizeof(summary), "Put back %zu %s", result.putBack.size(),
			result.putBack.size() == 1 ? "file" : "files");
	} else {
		snprintf(summary, sizeof(summary), "Put back %zu of %zu files", result.putBack.size(),
			result.Total());
	}
	content.summary = summary;
	for (const BString& line : UndoLines(result)) {
		if (!content.body.empty())
			content.body += "\n";
		content.body += MarkupEscaped(line, markup).String();
	}
	return content;
}

// The part that outlives the job.
static void Notify(const JobReport& report)
{
	NotificationDriver* connected = nullptr;
	if (connect_notifications(kApplication, &connected) != B_OK)
		return;
	std::unique_ptr<NotificationDriver> driver(connected);
	const bool markup = driver->HasCapability("body-markup");
	NotificationContent content;
	content.summary = report.Summary().String();
	content.body = report.Body(markup).String();
	if (report.CanUndo() && driver->HasCapability("actions"))
		content.actions.emplace_back(kUndoKey, kUndoLabel);
	uint32 id = 0;
	if (driver->Notify(content, &id) != B_OK || content.actions.empty())
		return;

	std::string action;
	status_t status = driver->WaitForAnswer(id, kAnswerPatience, &action);
	if (status == B_TIMED_OUT) {
		driver->Close(id);
		return;
	}
	// Any other key, or none, is no request to take anything back.
	if (status != B_OK || action != kUndoKey)
		return;
	RenameJournal journal;
	UndoResult result;
	UndoJob(&journal, report.Job(), report.Time(), &result);
	uint32 answered;
	driver->Notify(UndoneContent(result, id, markup), &answered);
}

int NotifyJob()
{
	JobReport report;
	if (!ReadReport(&report))
		return 1;
	// The job's process waits for the first process alone.
	pid_t child = fork();
	if (child != 0)
		return child > 0 ? 0 : 1;
	Notify(report);
	return 0;
}
