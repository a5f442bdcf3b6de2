// JobRecord: the observer a job carries (JobObserver.h). Each rename goes
// into the journal as soon as it is made (RenameJournal.h), so that the job
// can be taken back: the first begins the job there, and from then to
// Finish() the journal shows it running, so that no undo takes it back
// while it may rename more. The rest is kept for the job's notification,
// which a job from the desktop ends with (DesktopNotice.h) and a
// command-line job, which names its own style, does not. Nothing is printed: what a job says
// on standard output stays what it was.
//
// Threading: lives on the job's thread, for one job.
#pragma once

#include "JobObserver.h"
#include "JobReport.h"
#include "RenameJournal.h"

class JobRecord : public JobObserver {
public:
	explicit JobRecord(bool fromDesktop);

	void FileRenamed(const BNode* file, const BEntry* entry, const char* oldName) override;
	void FileKept(const char* name, FileOutcome outcome, const char* detail = "") override;

	// The job is done: the desktop hears of it, where it should.
	void Finish();

private:
	void _Record(const BNode* file, const BEntry* entry, const char* oldName);

	RenameJournal fJournal;
	JobReport fReport;
	int64 fJob;
	int64 fTime;
	// Once a rename could not be recorded, the next ones are not tried: the
	// journal may be locked for long, or not writable at all.
	bool fRecorded;
	bool fFromDesktop;
};
