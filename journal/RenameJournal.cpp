#include "RenameJournal.h"

#include "JobRuns.h"
#include "JournalLines.h"
#include "JournalRecord.h"

#include <Directory.h>
#include <Entry.h>
#include <FindDirectory.h>
#include <OS.h>
#include <Path.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <unordered_map>

static const char* const kDirectoryName = "tailwright";
// What a person renamed is nobody else's business.
static const mode_t kDirectoryMode = 0700;
static const char* const kJournalName = "journal";
static const char* const kWrittenName = "journal.new";
static const char* const kLockName = "journal.lock";
static const char* const kRunningName = "journal.running";
static const char* const kHeader = "tailwright-journal\t1\n";
// Another job holds the lock for one line or a trim, an undo for the
// lines it reads and writes: milliseconds.
static const bigtime_t kLockPatience = 5000000;
static const bigtime_t kLockRetryDelay = 1000;
// Numbers tried past one a running job holds already, which only a damaged
// journal's end can hide.
static const int kNumberTries = 100;
static const size_t kWriteBlock = 64 * 1024;

static int64 NumberAfter(int64 job)
{
	return job >= kLastJobNumber ? 1 : job + 1;
}

// Where a read of the journal starts: a journal within twice its bound is
// read whole, a larger one (restored, damaged, or a job's own) from its last
// kLimit bytes on, and further back as far as `start` lies.
static off_t StretchStart(off_t size, off_t start)
{
	return size <= 2 * RenameJournal::kLimit ? 0 : std::min(start, size - RenameJournal::kLimit);
}

// Whether a stretch from `from` on holds all of run `index`: it begins at
// the journal's start, or the stretch shows the run's start, or the run is
// of the older form (no "started") that began after the stretch's first
// record and has no end (only the newer form records one).
static bool IsWhole(const std::vector<JobRun>& runs, size_t index, off_t from)
{
	const JobRun& run = runs[index];
	return !run.superseded && (from == 0 || run.started || (index > 0 && !run.ended));
}

RenameJournal::RenameJournal()
	:
	fLocked(false),
	fJob(0),
	fJobStart(0),
	fTrimmedSize(0)
{
}

RenameJournal::RenameJournal(const char* directory)
	:
	RenameJournal()
{
	fDirectory = directory;
	fRunning.SetPath(_Path(kRunningName));
}

RenameJournal::~RenameJournal()
{
	Unlock();
}

int64 RenameJournal::Now()
{
	return std::chrono::duration_cast<std::chrono::seconds>(
		std::chrono::system_clock::now().time_since_epoch()).count();
}

status_t RenameJournal::_FindDirectory()
{
	if (fDirectory.Length() > 0)
		return B_OK;
	BPath state;
	status_t status = find_directory(B_USER_STATE_DIRECTORY, &state);
	if (status != B_OK)
		return status;
	BPath directory(state.Path(), kDirectoryName);
	status = create_directory(directory.Path(), kDirectoryMode);
	if (status != B_OK)
		return status;
	fDirectory = directory.Path();
	fRunning.SetPath(_Path(kRunningName));
	return B_OK;
}

BString RenameJournal::_Path(const char* leaf) const
{
	BString path(fDirectory);
	path << "/" << leaf;
	return path;
}

status_t RenameJournal::Lock()
{
	if (fLocked)
		return B_OK;
	status_t status = _FindDirectory();
	if (status == B_OK && fLock.InitCheck() != B_OK)
		status = fLock.SetTo(_Path(kLockName).String(), B_READ_WRITE | B_CREATE_FILE);
	if (status != B_OK)
		return status;
	const bigtime_t deadline = system_time() + kLockPatience;
	while ((status = fLock.Lock()) == B_BUSY && system_time() < deadline)
		snooze(kLockRetryDelay);
	fLocked = status == B_OK;
	return status;
}

void RenameJournal::Unlock()
{
	if (!fLocked)
		return;
	fLock.Unlock();
	fLocked = false;
}

// The newest number at the journal's end: read backwards to the last job
// that began, but past kLimit bytes (a trimmed journal's bound) only while
// the records met are those of jobs still running, which a journal of the
// older form, a damaged one or a huge one never stops at otherwise.
status_t RenameJournal::_NewestJob(int64* newest)
{
	*newest = 0;
	BFile file(_Path(kJournalName).String(), B_READ_ONLY);
	off_t size = 0;
	status_t status = file.InitCheck();
	if (status == B_ENTRY_NOT_FOUND)
		return B_OK;
	if (status == B_OK)
		status = file.GetSize(&size);
	if (status != B_OK)
		return status;
	std::unordered_map<int64, bool> running;
	auto isRunning = [&](int64 job) {
		auto known = running.find(job);
		return known != running.end() ? known->second
			: (running[job] = fRunning.IsRunning(job));
	};
	return JournalLines(&file).Backwards(size, [&](std::string_view line, off_t offset) {
		const bool past = size - offset > kLimit;
		JournalRecord record = ReadRecord(line, false);
		if (record.kind == RecordKind::kNone)
			return !past;
		*newest = std::max(*newest, record.job);
		return record.kind != RecordKind::kStarted && (!past || isRunning(record.job));
	});
}

status_t RenameJournal::StartJob(int64 time, int64* job)
{
	if (!fLocked)
		return B_NOT_ALLOWED;
	int64 newest;
	status_t status = _NewestJob(&newest);
	if (status != B_OK)
		return status;
	int64 number = NumberAfter(newest);
	for (int tries = 0; (status = fRunning.Hold(number)) == B_BUSY && tries < kNumberTries;
			tries++) {
		number = NumberAfter(number);
	}
	if (status != B_OK)
		return status;
	BString line = MarkLine(RecordKind::kStarted, number, time);
	off_t size = 0;
	status = _Append(line, &size);
	if (status != B_OK) {
		fRunning.Release();
		return status;
	}
	fJob = number;
	fJobStart = size - line.Length();
	*job = number;
	return B_OK;
}

status_t RenameJournal::_Append(const BString& line, off_t* sizeAfter)
{
	BFile file(_Path(kJournalName).String(), B_READ_WRITE | B_CREATE_FILE | B_OPEN_AT_END);
	off_t size = 0;
	status_t status = file.InitCheck();
	if (status == B_OK)
		status = file.GetSize(&size);
	// A write cut short (a full disk, a crash) leaves a line without its
	// break: the record starts a line of its own all the same.
	char last = '\n';
	if (status == B_OK && size > 0 && file.ReadAt(size - 1, &last, 1) != 1)
		last = '\n';
	BString text(size == 0 ? kHeader : last != '\n' ? "\n" : "");
	text << line;
	// One write of whole lines, under the lock.
	if (status == B_OK)
		status = file.WriteExactly(text.String(), text.Length());
	if (sizeAfter != nullptr)
		*sizeAfter = size + text.Length();
	return status;
}

status_t RenameJournal::AppendRename(const JournalRename& rename)
{
	if (!fLocked)
		return B_NOT_ALLOWED;
	off_t size = 0;
	status_t status = _Append(RenameLine(rename), &size);
	if (status == B_OK && size > kLimit && size > fTrimmedSize + kKept)
		_Trim(size);
	return status;
}

status_t RenameJournal::EndJob(int64 time)
{
	if (!fLocked)
		return B_NOT_ALLOWED;
	status_t status = fJob != 0 ? _Append(MarkLine(RecordKind::kEnded, fJob, time), nullptr)
		: B_OK;
	fRunning.Release();
	fJob = 0;
	return status;
}

status_t RenameJournal::AppendUndone(int64 job, int64 time)
{
	if (!fLocked)
		return B_NOT_ALLOWED;
	return _Append(MarkLine(RecordKind::kUndone, job, time), nullptr);
}

bool RenameJournal::IsRunning(const JournalJob& job)
{
	return !job.ended && _FindDirectory() == B_OK && fRunning.IsRunning(job.job);
}

status_t RenameJournal::ReadJobs(std::vector<JournalJob>* jobs, size_t keptRenames)
{
	if (!fLocked)
		return B_NOT_ALLOWED;
	jobs->clear();
	BFile file(_Path(kJournalName).String(), B_READ_ONLY);
	off_t size = 0;
	status_t status = file.InitCheck();
	if (status != B_OK)
		return status == B_ENTRY_NOT_FOUND ? B_OK : status;
	if ((status = file.GetSize(&size)) != B_OK)
		return status;
	// As far back as the jobs a trim would keep.
	off_t from = StretchStart(size, size);
	JobRuns stretch;
	if ((status = _ReadRuns(&file, size, &from, &stretch)) != B_OK)
		return status;
	JobRuns runs;
	std::vector<JournalJob> byRun;
	status = JournalLines(&file).Forwards(from, [&](std::string_view line, off_t offset) {
		JournalRecord record = ReadRecord(line);
		if (record.kind == RecordKind::kNone)
			return;
		size_t index = runs.Add(record, offset, line.size() + 1);
		if (index == byRun.size()) {
			byRun.emplace_back();
			byRun.back().job = record.job;
			byRun.back().time = record.time;
		}
		JournalJob& job = byRun[index];
		// A name given back to itself is no rename.
		if (record.kind == RecordKind::kRename && record.rename.oldPath != record.rename.newPath) {
			if (job.renames.size() < keptRenames)
				job.renames.push_back(record.rename);
			job.renameCount++;
		} else if (record.kind == RecordKind::kEnded) {
			job.ended = true;
		} else if (record.kind == RecordKind::kUndone) {
			job.undone = true;
			job.undoneTime = record.time;
		}
	});
	if (status != B_OK)
		return status;
	for (size_t i = 0; i < byRun.size(); i++) {
		if (IsWhole(stretch.Runs(), i, from) && byRun[i].renameCount > 0)
			jobs->push_back(std::move(byRun[i]));
	}
	return B_OK;
}

// The jobs from `from` on. The newest job, and one still running (this
// object's included), whose start lies further back are read whole: the
// stretch grows back.
status_t RenameJournal::_ReadRuns(BFile* file, off_t size, off_t* from, JobRuns* runs)
{
	for (;;) {
		*runs = JobRuns();
		status_t status = JournalLines(file).Forwards(*from,
			[runs](std::string_view line, off_t offset) {
				JournalRecord record = ReadRecord(line, false);
				if (record.kind != RecordKind::kNone)
					runs->Add(record, offset, line.size() + 1);
			});
		if (status != B_OK || *from == 0)
			return status;
		const std::vector<JobRun>& all = runs->Runs();
		bool cut = (!all.empty() && !IsWhole(all, all.size() - 1, *from))
			|| std::any_of(all.begin(), all.end(), [this](const JobRun& run) {
				return !run.started && !run.superseded && !run.ended
					&& (run.job == fJob || fRunning.IsRunning(run.job));
			});
		if (!cut)
			return B_OK;
		*from = std::max<off_t>(0, *from - (size - *from));
	}
}

status_t RenameJournal::_Trim(off_t size)
{
	BFile file(_Path(kJournalName).String(), B_READ_ONLY);
	status_t status = file.InitCheck();
	if (status != B_OK)
		return status;
	off_t from = StretchStart(size, fJobStart);
	JobRuns runs;
	if ((status = _ReadRuns(&file, size, &from, &runs)) != B_OK)
		return status;
	// The newest jobs that fit, and always this job and those still running;
	// never part of one begun before the stretch read.
	const std::vector<JobRun>& all = runs.Runs();
	std::vector<bool> kept(all.size(), false);
	off_t total = static_cast<off_t>(strlen(kHeader));
	bool full = false;
	bool dropped = from > 0;
	for (size_t i = all.size(); i-- > 0;) {
		const JobRun& run = all[i];
		bool always = !run.superseded && (run.job == fJob
			|| (!run.ended && fRunning.IsRunning(run.job)));
		bool whole = IsWhole(all, i, from);
		if (always || (whole && !full && total + run.size <= kKept)) {
			kept[i] = true;
			total += run.size;
		} else {
			full = full || whole;
			dropped = true;
		}
	}
	if (!dropped) {
		fTrimmedSize = size;
		return B_OK;
	}
	return _WriteKept(&file, from, kept);
}

// The kept jobs' lines, from `from` on, written beside the journal and
// renamed over it.
status_t RenameJournal::_WriteKept(BFile* file, off_t from, const std::vector<bool>& kept)
{
	BString writtenPath = _Path(kWrittenName);
	BFile written(writtenPath.String(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
	status_t status = written.InitCheck();
	std::string block(kHeader);
	off_t writtenSize = 0;
	off_t jobStart = 0;
	auto flush = [&] {
		if (status == B_OK)
			status = written.WriteExactly(block.data(), block.size());
		writtenSize += block.size();
		block.clear();
	};
	JobRuns runs;
	status_t read = JournalLines(file).Forwards(from, [&](std::string_view line, off_t offset) {
		JournalRecord record = ReadRecord(line, false);
		if (record.kind == RecordKind::kNone || !kept[runs.Add(record, offset, line.size() + 1)])
			return;
		if (record.kind == RecordKind::kStarted && record.job == fJob)
			jobStart = writtenSize + block.size();
		block.append(line).append("\n");
		if (block.size() >= kWriteBlock)
			flush();
	});
	flush();
	if (status == B_OK)
		status = read;
	if (status == B_OK)
		status = written.Sync();
	BEntry entry(writtenPath.String());
	if (status == B_OK)
		status = entry.Rename(kJournalName, true);
	if (status != B_OK) {
		entry.Remove();
		return status;
	}
	fJobStart = jobStart;
	fTrimmedSize = writtenSize;
	return B_OK;
}
