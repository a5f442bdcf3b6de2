// JobReport: what a job did, as its notification tells it: how many files
// were renamed, a few of them (old name → new name), how many already had
// the right name, and every file that was not renamed with the reason. A
// job hands it to the notifying helper as a flattened message.
//
//     summary   "3 renamed, 1 already right, 2 not renamed"
//     body      photo.jpeg → photo.jpg
//               scan → scan.pdf
//               notes.png → notes.txt
//               holiday is a folder
//               draft: a file named draft.pdf is already there
//
// Threading: a value, owned by one thread at a time.
#pragma once

#include <Message.h>
#include <String.h>

#include <vector>

class JobReport {
public:
	// Renamed files named by the notification; the rest are counted.
	static constexpr int32 kNamedRenames = 3;
	// A notification holds no more lines than anybody reads.
	static constexpr int32 kNamedProblems = 100;

	void AddRenamed(const char* oldName, const char* newName);
	void AddFitting() { fFitting++; }
	void AddProblem(const BString& sentence);
	// The job in the journal, and when its first rename was made; a job whose
	// renames could not all be recorded cannot be taken back.
	void SetJournal(int64 job, int64 time, bool recorded);

	// Whether the job touched no file at all.
	bool IsEmpty() const;
	int64 Job() const { return fJob; }
	int64 Time() const { return fTime; }
	int32 RenamedCount() const { return fRenamedCount; }
	// Whether the job can be taken back.
	bool CanUndo() const { return fJob > 0 && fRecorded && fRenamedCount > 0; }

	BString Summary() const;
	// Names shown with their control characters escaped (ShownText.h); with
	// `markup`, what the service would read as markup is escaped too.
	BString Body(bool markup) const;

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
};

// The text as the service shows it: "&", "<" and ">" escaped where it reads
// markup.
BString MarkupEscaped(const BString& text, bool markup);
