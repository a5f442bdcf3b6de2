/*
 * Counts what a job did, keeps a few names, turns both into notification text and carries them
 * through a BMessage. The Add methods raise their counters without limit but store at most
 * kNamedFiles entries, so the counters hold the totals and the vectors only a sample. Summary()
 * reads the counters alone, while Body() fits the samples into kNamedFiles lines and works out the
 * remainder from the counters. Archive() and Unarchive() have to agree on field names and types.
 */
#include "JobReport.h"

#include "ShownText.h"

#include <algorithm>
#include <cstdio>

static const uint32 kReportWhat = 'jrep';
static const char* const kRenamedCountField = "renamed";
static const char* const kOldNameField = "old";
static const char* const kNewNameField = "new";
static const char* const kFittingField = "fitting";
static const char* const kProblemField = "problem";
static const char* const kProblemCountField = "problems";
static const char* const kJobField = "job";
static const char* const kTimeField = "time";
static const char* const kRecordedField = "recorded";
static const char* const kReportPathField = "report";
static const char* const kProgressField = "progress";
static const char* const kArrow = " \xE2\x86\x92 ";

void JobReport::AddRenamed(const char* oldName, const char* newName)
{
	// The counter rises even when the names are dropped: the tenth call compares 9 with 10 and
	// stores them, the eleventh compares 10 with 10 and only counts.
	if (fRenamedCount++ >= kNamedFiles)
		return;
	fOldNames.push_back(oldName);
	fNewNames.push_back(newName);
}

void JobReport::AddProblem(const BString& sentence)
{
	if (fProblemCount++ < kNamedFiles)
		fProblems.push_back(sentence);
}

void JobReport::SetJournal(int64 job, int64 time, bool recorded)
{
	fJob = job;
	fTime = time;
	fRecorded = recorded;
}

bool JobReport::IsEmpty() const
{
	return fRenamedCount == 0 && fFitting == 0 && fProblemCount == 0;
}

static void AddCount(BString* summary, int32 count, const char* what)
{
	// A zero count adds neither words nor comma: counts of 3, 0 and 2 give "3 renamed, 2 not
	// renamed".
	if (count == 0)
		return;
	char text[64];
	snprintf(text, sizeof(text), "%s%d %s", summary->Length() > 0 ? ", " : "",
		static_cast<int>(count), what);
	summary->Append(text);
}

BString JobReport::Summary() const
{
	BString summary;
	AddCount(&summary, fRenamedCount, "renamed");
	AddCount(&summary, fFitting, "already right");
	AddCount(&summary, fProblemCount, "not renamed");
	if (summary.Length() == 0)
		summary = "Nothing renamed";
	return summary;
}

// Files named, out of those kept: the files not renamed get half the lines
// at least, where there are as many, and the renamed ones the rest.
static void NamedShares(int32 renamed, int32 problems, int32* renamedNamed, int32* problemsNamed)
{
	// With 10 renamed and 8 problems, the problems get min(8, max(5, 0)) = 5 lines and the renames
	// the other 5. With 3 renamed and 8 problems it is 7 and 3. The two shares together never
	// exceed kNamedFiles.
	const int32 total = JobReport::kNamedFiles;
	*problemsNamed = std::min(problems, std::max(total / 2, total - renamed));
	*renamedNamed = std::min(renamed, total - *problemsNamed);
}

BString JobReport::Body() const
{
	int32 renamedNamed, problemsNamed;
	// The sizes of the vectors go in, not the counters, so the loops below cannot index past what
	// was stored.
	NamedShares(static_cast<int32>(fOldNames.size()), static_cast<int32>(fProblems.size()),
		&renamedNamed, &problemsNamed);
	std::vector<BString> lines;
	for (int32 i = 0; i < renamedNamed; i++) {
		BString line(fOldNames[i]);
		line << kArrow << fNewNames[i];
		lines.push_back(line);
	}
	for (int32 i = 0; i < problemsNamed; i++)
		lines.push_back(fProblems[i]);
	// Taken from the counters, so it covers names never stored as well as stored ones that got no
	// line: 12 renamed and 8 problems show 5 of each and leave 7 + 3 = 10 more.
	const int32 more = fRenamedCount - renamedNamed + fProblemCount - problemsNamed;
	char text[80];
	if (more > 0) {
		snprintf(text, sizeof(text), "and %d more", static_cast<int>(more));
		lines.push_back(text);
	}
	// However the notification ends, the job can be taken back.
	if (CanUndo()) {
		snprintf(text, sizeof(text), "Later: tailwright-undo %lld takes it back",
			static_cast<long long>(fJob));
		lines.push_back(text);
	} else if (fRenamedCount > 0) {
		lines.push_back("These renames could not be recorded, so they cannot be taken back.");
	}
	BString body;
	for (const BString& line : lines) {
		if (body.Length() > 0)
			body << "\n";
		// Each line is escaped by itself and the joining newline added outside, so a line break
		// within a file name cannot pass for one of the body's own.
		body << ShownText(line.String());
	}
	return body;
}

status_t JobReport::Archive(BMessage* archive) const
{
	archive->MakeEmpty();
	archive->what = kReportWhat;
	status_t status = archive->AddInt32(kRenamedCountField, fRenamedCount);
	// Repeated AddString() calls under one field name build an array. Old and new names go in as a
	// pair, so index i of both fields belongs to the same rename. The first failure skips every
	// later step and is returned.
	for (size_t i = 0; status == B_OK && i < fOldNames.size(); i++) {
		status = archive->AddString(kOldNameField, fOldNames[i]);
		if (status == B_OK)
			status = archive->AddString(kNewNameField, fNewNames[i]);
	}
	if (status == B_OK)
		status = archive->AddInt32(kFittingField, fFitting);
	for (size_t i = 0; status == B_OK && i < fProblems.size(); i++)
		status = archive->AddString(kProblemField, fProblems[i]);
	if (status == B_OK)
		status = archive->AddInt32(kProblemCountField, fProblemCount);
	if (status == B_OK)
		status = archive->AddInt64(kJobField, fJob);
	if (status == B_OK)
		status = archive->AddInt64(kTimeField, fTime);
	if (status == B_OK)
		status = archive->AddBool(kRecordedField, fRecorded);
	if (status == B_OK)
		status = archive->AddString(kReportPathField, fReportPath);
	if (status == B_OK)
		status = archive->AddInt32(kProgressField, static_cast<int32>(fProgressNotification));
	return status;
}

status_t JobReport::Unarchive(const BMessage& archive)
{
	*this = JobReport();
	if (archive.what != kReportWhat)
		return B_BAD_VALUE;
	status_t status = archive.FindInt32(kRenamedCountField, &fRenamedCount);
	if (status == B_OK)
		status = archive.FindInt32(kFittingField, &fFitting);
	if (status == B_OK)
		status = archive.FindInt32(kProblemCountField, &fProblemCount);
	if (status == B_OK)
		status = archive.FindInt64(kJobField, &fJob);
	if (status == B_OK)
		status = archive.FindInt64(kTimeField, &fTime);
	if (status == B_OK)
		status = archive.FindBool(kRecordedField, &fRecorded);
	if (status == B_OK)
		status = archive.FindString(kReportPathField, &fReportPath);
	int32 progress = 0;
	if (status == B_OK)
		status = archive.FindInt32(kProgressField, &progress);
	// Undoes the cast in Archive(): an id above INT32_MAX travels as a negative int32 and comes
	// back unchanged.
	fProgressNotification = static_cast<uint32>(progress);
	// A partly read report is reset, so a caller that gets an error is left with the defaults and
	// not with a mixture. Negative counts are refused even when every field was found.
	if (status != B_OK || fRenamedCount < 0 || fFitting < 0 || fProblemCount < 0) {
		*this = JobReport();
		return status != B_OK ? status : B_BAD_VALUE;
	}
	BString oldName, newName, problem;
	// Reading stops at the first index that lacks either name, which keeps both vectors the same
	// length, as Body() and Archive() need. The cap holds however many names the message carries.
	for (int32 i = 0; i < kNamedFiles && archive.FindString(kOldNameField, i, &oldName) == B_OK
			&& archive.FindString(kNewNameField, i, &newName) == B_OK; i++) {
		fOldNames.push_back(oldName);
		fNewNames.push_back(newName);
	}
	for (int32 i = 0; i < kNamedFiles && archive.FindString(kProblemField, i, &problem) == B_OK;
			i++) {
		fProblems.push_back(problem);
	}
	return B_OK;
}
