/*
 * Takes back a renaming job recorded in the journal and words the outcome for the user. UndoJob
 * finds the job under the journal's lock, may refuse it, and otherwise puts its files back one by
 * one and marks the job undone. A file that cannot go back leaves a sentence in the result and
 * does not stop the others. UndoHeadline and UndoLines work from the UndoResult alone, without the
 * journal.
 */
#include "JobUndo.h"

#include <HeldFile.h>
#include <PlainWords.h>

#include <Entry.h>
#include <Node.h>
#include <NodeIdentity.h>

#include <cstdio>
#include <cstring>
#include <ctime>

static const char* const kArrow = " \xE2\x86\x92 ";

namespace {

// The directory part and the leaf of a journal's path.
bool SplitPath(const BString& path, BString* directory, BString* leaf)
{
	int32 slash = path.FindLast('/');
	if (slash < 0)
		return false;
	directory->SetTo(path.String(), slash);
	leaf->SetTo(path.String() + slash + 1);
	// An empty leaf, as in a path that ends in a slash, or a dot name would not name a file in the
	// directory.
	return leaf->Length() > 0 && *leaf != "." && *leaf != "..";
}

BString Sentence(const BString& path, const char* what)
{
	BString sentence(path);
	sentence << what;
	return sentence;
}

// Puts one file back; empty when it went back, else why not. The journal's
// paths are data: they only ever name the file to look at and the leaf to
// give it, in the directory it lies in.
BString PutBack(const JournalRename& rename)
{
	BString oldDirectory, oldLeaf, newDirectory, newLeaf;
	// A job's rename changes only the leaf, so a record whose two directories differ is not acted
	// on.
	if (!SplitPath(rename.oldPath, &oldDirectory, &oldLeaf)
		|| !SplitPath(rename.newPath, &newDirectory, &newLeaf) || oldDirectory != newDirectory) {
		return Sentence(rename.newPath, ": the journal's record of it is damaged");
	}
	entry_ref ref;
	// Each step runs only if the one before succeeded, so status keeps the first failure for the
	// tests below.
	status_t status = get_ref_for_path(rename.newPath.String(), &ref);
	BEntry entry;
	if (status == B_OK)
		status = entry.SetTo(&ref);
	node_identity named;
	if (status == B_OK)
		status = get_entry_identity(&entry, &named);
	// The second status covers a directory on the way that has since been replaced by a file.
	if (status == B_ENTRY_NOT_FOUND || status == B_NOT_A_DIRECTORY)
		return Sentence(rename.newPath, " is no longer there: it was moved or deleted");
	if (status != B_OK) {
		BString sentence(rename.newPath);
		sentence << " could not be looked at: " << PlainWords(status);
		return sentence;
	}
	// The path alone proves nothing, since another file may have taken the name after the job.
	// Node numbers can be used again after a deletion, so the birth is compared as well.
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
	BString sentence(rename.newPath);
	if (status == B_FILE_EXISTS)
		sentence << ": a file named " << oldLeaf << " is already there";
	else if (status == B_ENTRY_NOT_FOUND)
		sentence << " was moved or replaced meanwhile";
	else
		sentence << " could not be renamed: " << PlainWords(status);
	return sentence;
}

const JournalJob* FindJob(const std::vector<JournalJob>& jobs, int64 job)
{
	// Job 0 asks for the last one in the list.
	if (job == 0)
		return jobs.empty() ? nullptr : &jobs.back();
	for (const JournalJob& candidate : jobs) {
		if (candidate.job == job)
			return &candidate;
	}
	return nullptr;
}

}  // namespace

// A job of 0 means the last job, and a time of 0 skips the comparison with the job's recorded
// time.
void UndoJob(RenameJournal* journal, int64 job, int64 time, UndoResult* result)
{
	*result = UndoResult();
	// The number asked for stays in the result when no such job is found, and the headline names
	// it.
	result->job = job;
	std::vector<JournalJob> jobs;
	// The lock is held from the reading to the undone mark, so that the job is judged and marked
	// in one piece. Each return below has to release it.
	status_t status = journal->Lock();
	if (status == B_OK)
		status = journal->ReadJobs(&jobs);
	if (status != B_OK) {
		journal->Unlock();
		result->refusal = UndoRefusal::kNoJournal;
		result->status = status;
		return;
	}
	const JournalJob* found = FindJob(jobs, job);
	if (found == nullptr) {
		result->refusal = job == 0 ? UndoRefusal::kNoJobs : UndoRefusal::kNoSuchJob;
	} else if (time != 0 && found->time != time) {
		result->refusal = UndoRefusal::kOtherJob;
	} else if (found->undone) {
		result->refusal = UndoRefusal::kUndoneAlready;
		result->undoneTime = found->undoneTime;
	}
	// Filled in for a refused job too; for job 0 this is where the real number comes in.
	if (found != nullptr) {
		result->job = found->job;
		result->time = found->time;
	}
	if (result->refusal != UndoRefusal::kNone) {
		journal->Unlock();
		return;
	}
	// Last rename first, since a later one may have taken a name an earlier one freed. After b to
	// c and then a to b, b must go back to a before c can become b again.
	for (auto rename = found->renames.rbegin(); rename != found->renames.rend(); ++rename) {
		BString why = PutBack(*rename);
		if (why.Length() > 0) {
			result->notPutBack.push_back(why);
			continue;
		}
		// PutBack has already split both paths without fault, so the results need no test here.
		BString directory, oldLeaf, newLeaf;
		SplitPath(rename->oldPath, &directory, &oldLeaf);
		SplitPath(rename->newPath, &directory, &newLeaf);
		result->putBack.emplace_back(newLeaf, oldLeaf);
	}
	// Written even when some files were not put back; once it is recorded, a later call refuses
	// the job as undone already.
	journal->AppendUndone(result->job, RenameJournal::Now());
	journal->Unlock();
}

// Gives a question mark when the time cannot be converted or does not fit the buffer.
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
	// Each refusal returns its own sentence; only kNone goes on to the counts below.
	switch (result.refusal) {
		case UndoRefusal::kNoJournal:
			return BString("The journal could not be read: ") << PlainWords(result.status);
		case UndoRefusal::kNoJobs:
			return "The journal holds no job to take back.";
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

// Files put back come first, in the order in which they were undone, so the job's last rename
// leads; the failures follow.
std::vector<BString> UndoLines(const UndoResult& result)
{
	std::vector<BString> lines;
	for (const auto& [newName, oldName] : result.putBack) {
		BString line(newName);
		line << kArrow << oldName;
		lines.push_back(line);
	}
	for (const BString& why : result.notPutBack) {
		BString line("Not put back: ");
		line << why;
		lines.push_back(line);
	}
	return lines;
}
