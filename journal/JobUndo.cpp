#include "JobUndo.h"

#include "HeldFile.h"
#include "PlainWords.h"
#include "ShownText.h"

#include <Entry.h>
#include <Node.h>
#include <NodeIdentity.h>
#include <OS.h>

#include <cstdio>
#include <cstring>
#include <ctime>

static const char* const kArrow = " \xE2\x86\x92 ";
static const bigtime_t kEndPollDelay = 10000;

namespace {

// The directory part and the leaf of a journal's path.
bool SplitPath(const BString& path, BString* directory, BString* leaf)
{
	int32 slash = path.FindLast('/');
	if (slash < 0)
		return false;
	directory->SetTo(path.String(), slash);
	leaf->SetTo(path.String() + slash + 1);
	return leaf->Length() > 0 && *leaf != "." && *leaf != "..";
}

// A sentence that starts with the path, as shown.
BString Sentence(const BString& path, const char* what)
{
	BString sentence(ShownText(path.String()));
	sentence << what;
	return sentence;
}

// Puts one file back; empty when it went back, else why not. The journal's
// paths are data: they only ever name the file to look at and the leaf to
// give it, in the directory it lies in.
BString PutBack(const JournalRename& rename)
{
	BString oldDirectory, oldLeaf, newDirectory, newLeaf;
	if (!SplitPath(rename.oldPath, &oldDirectory, &oldLeaf)
		|| !SplitPath(rename.newPath, &newDirectory, &newLeaf) || oldDirectory != newDirectory) {
		return Sentence(rename.newPath, ": the journal's record of it is damaged");
	}
	entry_ref ref;
	status_t status = get_ref_for_path(rename.newPath.String(), &ref);
	BEntry entry;
	if (status == B_OK)
		status = entry.SetTo(&ref);
	node_identity named;
	if (status == B_OK)
		status = get_entry_identity(&entry, &named);
	if (status == B_ENTRY_NOT_FOUND || status == B_NOT_A_DIRECTORY)
		return Sentence(rename.newPath, " is no longer there: it was moved or deleted");
	if (status != B_OK)
		return Sentence(rename.newPath, " could not be looked at: ") << PlainWords(status);
	node_identity renamed;
	renamed.device = rename.device;
	renamed.node = rename.node;
	renamed.birth = rename.birth;
	if (!named.Matches(renamed))
		return Sentence(rename.newPath, " is another file now, which stays as it is");
	// Opened only now that it is known to be the file the job renamed.
	BNode node(&ref);
	status = node.InitCheck();
	if (status == B_OK)
		status = RenameHeldFile(&node, &entry, oldLeaf.String());
	if (status == B_OK)
		return BString();
	if (status == B_FILE_EXISTS) {
		return Sentence(rename.newPath, ": a file named ") << ShownText(oldLeaf.String())
			<< " is already there";
	}
	if (status == B_ENTRY_NOT_FOUND)
		return Sentence(rename.newPath, " was moved or replaced meanwhile");
	return Sentence(rename.newPath, " could not be renamed: ") << PlainWords(status);
}

// The job asked for: the newest of its number, or with 0 the newest not
// taken back yet. Null, with the refusal, where there is none to take back.
const JournalJob* FindJob(const std::vector<JournalJob>& jobs, int64 job, int64 time,
	UndoResult* result)
{
	const JournalJob* found = nullptr;
	for (auto candidate = jobs.rbegin(); candidate != jobs.rend() && found == nullptr;
			++candidate) {
		if (job == 0 ? !candidate->undone : candidate->job == job)
			found = &*candidate;
	}
	if (found == nullptr) {
		result->refusal = job != 0 ? UndoRefusal::kNoSuchJob
			: jobs.empty() ? UndoRefusal::kNoJobs : UndoRefusal::kAllUndone;
		return nullptr;
	}
	result->job = found->job;
	result->time = found->time;
	if (time != 0 && found->time != time) {
		result->refusal = UndoRefusal::kOtherJob;
	} else if (found->undone) {
		result->refusal = UndoRefusal::kUndoneAlready;
		result->undoneTime = found->undoneTime;
	}
	return result->refusal == UndoRefusal::kNone ? found : nullptr;
}

// Under the journal's lock: the job to take back, which is then recorded
// as taken back, unless it still runs. False with the refusal, or with
// `running`, when nothing is to go back now.
bool ClaimJob(RenameJournal* journal, int64 job, int64 time, UndoResult* result,
	JournalJob* claimed, bool* running)
{
	*running = false;
	std::vector<JournalJob> jobs;
	status_t status = journal->Lock();
	if (status == B_OK)
		status = journal->ReadJobs(&jobs);
	if (status != B_OK) {
		journal->Unlock();
		result->refusal = UndoRefusal::kNoJournal;
		result->status = status;
		return false;
	}
	const JournalJob* found = FindJob(jobs, job, time, result);
	if (found != nullptr) {
		*claimed = *found;
		*running = journal->IsRunning(*found);
	}
	if (found != nullptr && !*running
		&& (status = journal->AppendUndone(found->job, RenameJournal::Now())) != B_OK) {
		result->refusal = UndoRefusal::kNotRecorded;
		result->status = status;
	}
	journal->Unlock();
	return found != nullptr && !*running && result->refusal == UndoRefusal::kNone;
}

// Waits for the job's end, until the deadline at most; whether it ended.
bool WaitForEnd(RenameJournal* journal, const JournalJob& job, bigtime_t deadline)
{
	while (journal->IsRunning(job)) {
		if (system_time() >= deadline)
			return false;
		snooze(kEndPollDelay);
	}
	return true;
}

}  // namespace

void UndoJob(RenameJournal* journal, int64 job, int64 time, UndoResult* result,
	const std::function<void(int64 job)>& waiting)
{
	JournalJob claimed;
	bigtime_t deadline = 0;
	for (;;) {
		*result = UndoResult();
		result->job = job;
		bool running;
		if (ClaimJob(journal, job, time, result, &claimed, &running))
			break;
		if (!running)
			return;
		// That job once it has ended, not a newer one begun meanwhile.
		job = claimed.job;
		time = claimed.time;
		if (deadline == 0) {
			deadline = system_time() + kRunningJobPatience;
			if (waiting)
				waiting(job);
		}
		if (!WaitForEnd(journal, claimed, deadline)) {
			result->refusal = UndoRefusal::kStillRunning;
			return;
		}
	}
	for (auto rename = claimed.renames.rbegin(); rename != claimed.renames.rend(); ++rename) {
		BString why = PutBack(*rename);
		if (why.Length() > 0) {
			result->notPutBack.push_back(why);
			continue;
		}
		BString directory, oldLeaf, newLeaf;
		SplitPath(rename->oldPath, &directory, &oldLeaf);
		SplitPath(rename->newPath, &directory, &newLeaf);
		result->putBack.emplace_back(newLeaf, oldLeaf);
	}
}

BString WaitingLine(int64 job)
{
	char text[120];
	snprintf(text, sizeof(text), "Job %lld is still running: waiting up to %lld s for it to end.",
		static_cast<long long>(job), static_cast<long long>(kRunningJobPatience / 1000000));
	return text;
}

BString LocalTime(int64 time)
{
	time_t seconds = static_cast<time_t>(time);
	struct tm local;
	char text[32];
	if (localtime_r(&seconds, &local) == nullptr
		|| strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &local) == 0) {
		return "?";
	}
	return text;
}

BString UndoHeadline(const UndoResult& result)
{
	char text[160];
	switch (result.refusal) {
		case UndoRefusal::kNoJournal:
			return BString("The journal could not be read: ") << PlainWords(result.status);
		case UndoRefusal::kNotRecorded:
			return BString("The journal could not be written, so nothing was taken back: ")
				<< PlainWords(result.status);
		case UndoRefusal::kNoJobs:
			return "The journal holds no job to take back.";
		case UndoRefusal::kAllUndone:
			return "Every job in the journal was taken back already.";
		case UndoRefusal::kNoSuchJob:
			snprintf(text, sizeof(text), "The journal holds no job %lld.",
				static_cast<long long>(result.job));
			return text;
		case UndoRefusal::kOtherJob:
			snprintf(text, sizeof(text), "Job %lld has left the journal: nothing was taken back.",
				static_cast<long long>(result.job));
			return text;
		case UndoRefusal::kUndoneAlready:
			snprintf(text, sizeof(text), "Job %lld was taken back already, at %s.",
				static_cast<long long>(result.job), LocalTime(result.undoneTime).String());
			return text;
		case UndoRefusal::kStillRunning:
			snprintf(text, sizeof(text), "Job %lld is still running: nothing was taken back.",
				static_cast<long long>(result.job));
			return text;
		case UndoRefusal::kNone:
			break;
	}
	if (result.notPutBack.empty()) {
		snprintf(text, sizeof(text), "Took back job %lld of %s: %zu %s put back.",
			static_cast<long long>(result.job), LocalTime(result.time).String(),
			result.putBack.size(), result.putBack.size() == 1 ? "file" : "files");
	} else {
		snprintf(text, sizeof(text), "Took back job %lld of %s: %zu of %zu files put back.",
			static_cast<long long>(result.job), LocalTime(result.time).String(),
			result.putBack.size(), result.Total());
	}
	return text;
}

std::vector<BString> UndoLines(const UndoResult& result)
{
	std::vector<BString> lines;
	for (const auto& [newName, oldName] : result.putBack) {
		BString line(ShownText(newName.String()));
		line << kArrow << ShownText(oldName.String());
		lines.push_back(line);
	}
	for (const BString& why : result.notPutBack) {
		BString line("Not put back: ");
		line << why;
		lines.push_back(line);
	}
	return lines;
}
