// JobRecord: the observer a job carries (JobObserver.h). Each rename goes
// into the journal as soon as it is made (RenameJournal.h), so that the job
// can be taken back: the first begins the job there, and from then to
// Finish() the journal shows it running, so that no undo takes it back
// while it may rename more. A job from the desktop (one without a style of
// its own; a command-line job names its own) shows its progress while it
// runs (JobProgress.h) and ends with a notification (DesktopNotice.h),
// where the process has a desktop's session bus, with its whole report a
// file away (JobReportFile.h). Nothing is printed: what a job says on
// standard output stays what it was.
//
// Threading: lives on the job's thread, for one job.
#pragma once

#include "JobObserver.h"
#include "JobProgress.h"

#include <JobReport.h>
#include <JobReportFile.h>
#include <RenameJournal.h>

#include <memory>

class JobRecord : public JobObserver {
public:
	// A job of `total` files begins.
	JobRecord(bool fromDesktop, int32 total);

	void FileBegun(const entry_ref& ref) override;
	void FileRenamed(const BNode* file, const BEntry* entry, const char* oldName) override;
	void FileKept(const char* name, FileOutcome outcome, const char* detail = "") override;

	// The job is done: the desktop hears of it, where it should.
	void Finish();

private:
	void _Record(const BNode* file, const BEntry* entry, const char* oldName);
	void _Done(const BString& line);
	void _Notice();

	RenameJournal fJournal;
	JobReport fReport;
	int64 fJob;
	int64 fTime;
	// Once a rename could not be recorded, the next ones are not tried: the
	// journal may be locked for long, or not writable at all.
	bool fRecorded;
	// The folder of the file the job tells of.
	BString fFolder;
	// A job from the desktop's, the report file only where it can be shown.
	std::unique_ptr<JobProgress> fProgress;
	std::unique_ptr<JobReportFile> fReportFile;
};
