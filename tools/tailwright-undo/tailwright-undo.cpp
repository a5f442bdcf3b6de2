// tailwright-undo takes back what Tailwright's jobs did: every rename a job
// makes is in the journal (journal/RenameJournal.h), and this puts a job's
// files back under their old names, as far as they are still where the job
// left them.
//
//     tailwright-undo            takes back the newest job not taken back yet
//     tailwright-undo JOB        takes back that job
//     tailwright-undo --list     lists the last jobs
//
// Names are shown with their control characters escaped (ShownText.h): a
// file's name never acts on the terminal.
//
// Exit status: 0 when everything asked for was done, 1 when a job was
// refused or a file could not go back, 2 for a command line it does not take.

#include <JobUndo.h>
#include <RenameJournal.h>
#include <ShownText.h>

#include <cstdio>
#include <cstring>

// The jobs a listing shows, newest first, and the renames named for each.
static const size_t kListedJobs = 10;
static const size_t kListedRenames = 3;
static const char* const kArrow = " \xE2\x86\x92 ";

static void PrintUsage(FILE* stream)
{
	fprintf(stream,
		"Usage: tailwright-undo [JOB]     takes back a job of Tailwright's, by default the newest\n"
		"                                 not taken back yet\n"
		"       tailwright-undo --list    lists the last jobs\n");
}

static BString Leaf(const BString& path)
{
	int32 slash = path.FindLast('/');
	return BString(path.String() + slash + 1);
}

static int ListJobs()
{
	RenameJournal journal;
	std::vector<JournalJob> jobs;
	status_t status = journal.Lock();
	if (status == B_OK)
		status = journal.ReadJobs(&jobs, kListedRenames);
	journal.Unlock();
	if (status != B_OK) {
		UndoResult failed;
		failed.refusal = UndoRefusal::kNoJournal;
		failed.status = status;
		fprintf(stderr, "%s\n", UndoHeadline(failed).String());
		return 1;
	}
	if (jobs.empty()) {
		printf("The journal holds no jobs.\n");
		return 0;
	}
	printf("%5s  %-19s  %5s  %s\n", "Job", "When", "Files", "Renamed");
	size_t shown = 0;
	for (auto job = jobs.rbegin(); job != jobs.rend() && shown < kListedJobs; ++job, shown++) {
		BString names;
		for (size_t i = 0; i < job->renames.size(); i++) {
			if (i > 0)
				names << ", ";
			names << ShownText(Leaf(job->renames[i].oldPath).String()) << kArrow
				<< ShownText(Leaf(job->renames[i].newPath).String());
		}
		if (job->renameCount > static_cast<int64>(job->renames.size()))
			names << ", \xE2\x80\xA6";
		if (job->undone)
			names << " (taken back)";
		else if (journal.IsRunning(*job))
			names << " (running)";
		printf("%5lld  %-19s  %5lld  %s\n", static_cast<long long>(job->job),
			LocalTime(job->time).String(), static_cast<long long>(job->renameCount),
			names.String());
	}
	return 0;
}

static int TakeBack(int64 job)
{
	RenameJournal journal;
	UndoResult result;
	UndoJob(&journal, job, 0, &result, [](int64 running) {
		fprintf(stderr, "%s\n", WaitingLine(running).String());
		fflush(stderr);
	});
	if (result.refusal != UndoRefusal::kNone) {
		fprintf(stderr, "%s\n", UndoHeadline(result).String());
		return 1;
	}
	printf("%s\n", UndoHeadline(result).String());
	for (const BString& line : UndoLines(result))
		printf("  %s\n", line.String());
	return result.notPutBack.empty() ? 0 : 1;
}

// A job's number: decimal digits, not 0.
static bool JobNumber(const char* text, int64* job)
{
	if (text[0] == '\0' || strlen(text) > 18)
		return false;
	int64 number = 0;
	for (const char* c = text; *c != '\0'; c++) {
		if (*c < '0' || *c > '9')
			return false;
		number = number * 10 + (*c - '0');
	}
	*job = number;
	return number > 0;
}

int main(int argc, char** argv)
{
	if (argc == 1)
		return TakeBack(0);
	int64 job;
	if (argc == 2 && strcmp(argv[1], "--list") == 0)
		return ListJobs();
	if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
		PrintUsage(stdout);
		return 0;
	}
	if (argc == 2 && JobNumber(argv[1], &job))
		return TakeBack(job);
	PrintUsage(stderr);
	return 2;
}
