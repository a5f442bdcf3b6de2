// JobReport: what a job did, as its notification tells it: how many files
// were renamed, already had the right name and were not renamed, then a
// few of them by name (old name → new name, or the file and why it was not
// renamed), at most kNamedFiles, and how many more. A job hands it to the
// notification's helper as a flattened message, with where its whole
// report lies (JobReportFile.h) and the progress notification it replaces.
//
//     summary   "3 renamed, 2 already right, 2 not renamed"
//     body      photo.jpeg → photo.jpg
//               scan → scan.pdf
//               notes.png → notes.txt
//               holiday is a folder
//               draft: a file named draft.pdf is already there
//               Later: tailwright-undo 12 takes it back
//
// Threading: a value, owned by one thread at a time.
#pragma once

#include <Message.h>
#include <String.h>

#include <vector>

class JobReport {
public:
	// Files named by the notification; the rest are counted.
	static constexpr int32 kNamedFiles = 10;

	void AddRenamed(const char* oldName, const char* newName);
	void AddFitting() { fFitting++; }
	void AddProblem(const BString& sentence);
	// The job in the journal, and when its first rename was made; a job whose
	// renames could not all be recorded cannot be taken back.
	void SetJournal(int64 job, int64 time, bool recorded);
	// Where the whole report was written; empty for nowhere.
	void SetReportPath(const char* path) { fReportPath = path; }
	// The notification of the job's progress, which this one replaces; 0 for none.
	void SetProgressNotification(uint32 id) { fProgressNotification = id; }

	// Whether the job touched no file at all.
	bool IsEmpty() const;
	int64 Job() const { return fJob; }
	int64 Time() const { return fTime; }
	int32 RenamedCount() const { return fRenamedCount; }
	// Whether the job can be taken back.
	bool CanUndo() const { return fJob > 0 && fRecorded && fRenamedCount > 0; }
	const BString& ReportPath() const { return fReportPath; }
	uint32 ProgressNotification() const { return fProgressNotification; }

	BString Summary() const;
	// Plain text; names shown with their control characters escaped
	// (ShownText.h).
	BString Body() const;

	status_t Archive(BMessage* archive) const;
	// Whatever the message holds gives a report or an error.
	status_t Unarchive(const BMessage& archive);

private:
	int32 fRenamedCount = 0;
	std::vector<BString> fOldNames;
	std::vector<BString> fNewNames;
	int32 fFitting = 0;
	std::vector<BString> fProblems;
	int32 fProblemCount = 0;
	int64 fJob = 0;
	int64 fTime = 0;
	bool fRecorded = true;
	BString fReportPath;
	uint32 fProgressNotification = 0;
};
