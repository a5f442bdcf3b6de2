#include "RenameJournal.h"

#include <Directory.h>
#include <Entry.h>
#include <FindDirectory.h>
#include <OS.h>
#include <Path.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

static const char* const kDirectoryName = "tailwright";
// What a person renamed is nobody else's business.
static const mode_t kDirectoryMode = 0700;
static const char* const kJournalName = "journal";
static const char* const kWrittenName = "journal.new";
static const char* const kLockName = "journal.lock";
// The last job's number, so that a job need not read the journal through
// for its own (a command line starts a job for every file).
static const char* const kLastJobName = "journal.last-job";
static const char* const kHeader = "tailwright-journal\t1\n";
static const char* const kRenameRecord = "rename";
static const char* const kUndoneRecord = "undone";
// Another job holds the lock for one line, a trim or an undo: milliseconds
// mostly, a second for the undo of a large job.
static const bigtime_t kLockPatience = 5000000;
static const bigtime_t kLockRetryDelay = 1000;

namespace {

void AppendEscaped(BString* line, const BString& path)
{
	std::string escaped;
	for (const char* c = path.String(); *c != '\0'; c++) {
		switch (*c) {
			case '\\': escaped += "\\\\"; break;
			case '\t': escaped += "\\t"; break;
			case '\n': escaped += "\\n"; break;
			default: escaped += *c; break;
		}
	}
	line->Append(escaped.c_str());
}

BString Unescaped(std::string_view field)
{
	std::string path;
	for (size_t i = 0; i < field.size(); i++) {
		if (field[i] != '\\' || i + 1 == field.size()) {
			path += field[i];
			continue;
		}
		char next = field[++i];
		path += next == 't' ? '\t' : next == 'n' ? '\n' : next;
	}
	return BString(path.c_str());
}

std::vector<std::string_view> Fields(std::string_view line)
{
	std::vector<std::string_view> fields;
	size_t start = 0;
	for (;;) {
		size_t tab = line.find('\t', start);
		fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
		if (tab == std::string_view::npos)
			return fields;
		start = tab + 1;
	}
}

// A number of the journal: decimal digits alone.
bool Number(std::string_view field, int64* value)
{
	if (field.empty() || field.size() > 19)
		return false;
	int64 number = 0;
	for (char c : field) {
		if (c < '0' || c > '9')
			return false;
		number = number * 10 + (c - '0');
	}
	*value = number;
	return true;
}

// The job a line is a record of: the number after "rename" or "undone" and
// a tab, which a tab follows; 0 for a line of no job. Found without
// splitting the line, since a job's first rename looks at every line.
int64 JobOf(std::string_view line)
{
	if (line.compare(0, 7, "rename\t") != 0 && line.compare(0, 7, "undone\t") != 0)
		return 0;
	size_t tab = line.find('\t', 7);
	int64 job = 0;
	if (tab == std::string_view::npos || !Number(line.substr(7, tab - 7), &job))
		return 0;
	return job;
}

// Calls `each` for each line of the file at `path` with its text (without
// the line break) and the job it is a record of, reading a block at a
// time: a job may leave a journal of many megabytes, and reading it must
// not take as much memory. `size` gets the bytes read. A missing file has
// no lines.
template<typename Each> status_t EachLineOf(const BString& path, off_t* size, Each each)
{
	*size = 0;
	BFile file(path.String(), B_READ_ONLY);
	status_t status = file.InitCheck();
	if (status != B_OK)
		return status == B_ENTRY_NOT_FOUND ? B_OK : status;
	char buffer[65536];
	std::string partial;
	for (;;) {
		ssize_t got = file.Read(buffer, sizeof(buffer));
		if (got < 0)
			return static_cast<status_t>(got);
		if (got == 0)
			break;
		*size += got;
		std::string_view block(buffer, got);
		for (size_t end; (end = block.find('\n')) != std::string_view::npos;) {
			std::string_view text = block.substr(0, end);
			if (!partial.empty())
				text = partial.append(text);
			each(text, JobOf(text));
			partial.clear();
			block.remove_prefix(end + 1);
		}
		partial.append(block);
	}
	if (!partial.empty())
		each(std::string_view(partial), JobOf(partial));
	return B_OK;
}

}  // namespace

RenameJournal::RenameJournal()
	:
	fLocked(false),
	fTrimmedSize(0)
{
}

RenameJournal::RenameJournal(const char* directory)
	:
	fDirectory(directory),
	fLocked(false),
	fTrimmedSize(0)
{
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

status_t RenameJournal::NextJob(int64* job)
{
	if (!fLocked)
		return B_NOT_ALLOWED;
	int64 last = 0;
	if (!_ReadLastJob(&last)) {
		// No record of it yet, or a torn one: the journal says.
		off_t size;
		status_t status = EachLineOf(_Path(kJournalName), &size,
			[&last](std::string_view, int64 lineJob) { last = std::max(last, lineJob); });
		if (status != B_OK)
			return status;
	}
	*job = last + 1;
	BFile file(_Path(kLastJobName).String(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
	char text[32];
	int length = snprintf(text, sizeof(text), "%lld\n", static_cast<long long>(*job));
	status_t status = file.InitCheck();
	return status == B_OK ? file.WriteExactly(text, length) : status;
}

bool RenameJournal::_ReadLastJob(int64* last)
{
	BFile file(_Path(kLastJobName).String(), B_READ_ONLY);
	char text[32];
	ssize_t got = file.InitCheck() == B_OK ? file.Read(text, sizeof(text)) : -1;
	if (got < 2 || text[got - 1] != '\n')
		return false;
	return Number(std::string_view(text, got - 1), last);
}

status_t RenameJournal::_Append(const BString& line, off_t* sizeAfter)
{
	BFile file(_Path(kJournalName).String(), B_WRITE_ONLY | B_CREATE_FILE | B_OPEN_AT_END);
	off_t size = 0;
	status_t status = file.InitCheck();
	if (status == B_OK)
		status = file.GetSize(&size);
	BString text(size == 0 ? kHeader : "");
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
	BString line(kRenameRecord);
	char numbers[128];
	snprintf(numbers, sizeof(numbers), "\t%lld\t%lld\t%llu\t%llu\t%lld\t",
		static_cast<long long>(rename.job), static_cast<long long>(rename.time),
		static_cast<unsigned long long>(rename.device),
		static_cast<unsigned long long>(rename.node), static_cast<long long>(rename.birth));
	line << numbers;
	AppendEscaped(&line, rename.oldPath);
	line << "\t";
	AppendEscaped(&line, rename.newPath);
	line << "\n";
	off_t size = 0;
	status_t status = _Append(line, &size);
	if (status == B_OK && size > kLimit && size > fTrimmedSize + kKept)
		_Trim(rename.job, &fTrimmedSize);
	return status;
}

status_t RenameJournal::AppendUndone(int64 job, int64 time)
{
	if (!fLocked)
		return B_NOT_ALLOWED;
	char line[96];
	snprintf(line, sizeof(line), "%s\t%lld\t%lld\n", kUndoneRecord, static_cast<long long>(job),
		static_cast<long long>(time));
	return _Append(line, nullptr);
}

status_t RenameJournal::ReadJobs(std::vector<JournalJob>* jobs)
{
	if (!fLocked)
		return B_NOT_ALLOWED;
	jobs->clear();
	std::map<int64, JournalJob> byNumber;
	off_t size;
	status_t status = EachLineOf(_Path(kJournalName), &size,
		[&byNumber](std::string_view text, int64 job) {
		if (job == 0)
			return;
		std::vector<std::string_view> fields = Fields(text);
		int64 time, device, node, birth;
		if (fields.size() < 3 || !Number(fields[2], &time))
			return;
		if (fields[0] == kUndoneRecord) {
			auto found = byNumber.find(job);
			if (found != byNumber.end()) {
				found->second.undone = true;
				found->second.undoneTime = time;
			}
			return;
		}
		if (fields.size() != 8 || !Number(fields[3], &device) || !Number(fields[4], &node)
			|| !Number(fields[5], &birth) || fields[6].empty() || fields[7].empty()) {
			return;
		}
		JournalJob& entry = byNumber[job];
		if (entry.renames.empty()) {
			entry.job = job;
			entry.time = time;
		}
		JournalRename rename;
		rename.job = job;
		rename.time = time;
		rename.device = static_cast<dev_t>(device);
		rename.node = static_cast<ino_t>(node);
		rename.birth = birth;
		rename.oldPath = Unescaped(fields[6]);
		rename.newPath = Unescaped(fields[7]);
		entry.renames.push_back(rename);
	});
	if (status != B_OK)
		return status;
	for (auto& [number, job] : byNumber)
		jobs->push_back(std::move(job));
	return B_OK;
}

status_t RenameJournal::_Trim(int64 keptJob, off_t* sizeAfter)
{
	std::map<int64, off_t> sizes;
	status_t status = EachLineOf(_Path(kJournalName), sizeAfter,
		[&sizes](std::string_view text, int64 job) {
			if (job != 0)
				sizes[job] += text.size() + 1;
		});
	if (status != B_OK)
		return status;
	// The newest jobs that fit, and always the one being recorded.
	int64 oldestKept = keptJob;
	off_t total = static_cast<off_t>(strlen(kHeader));
	for (auto job = sizes.rbegin(); job != sizes.rend(); ++job) {
		total += job->second;
		if (job->first != keptJob && total > kKept)
			break;
		oldestKept = std::min(oldestKept, job->first);
	}
	if (sizes.empty() || oldestKept <= sizes.begin()->first)
		return B_OK;

	// Written a block at a time, as it was read.
	BString writtenPath = _Path(kWrittenName);
	BFile written(writtenPath.String(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
	status = written.InitCheck();
	std::string kept(kHeader);
	off_t keptSize = 0;
	auto flush = [&] {
		if (status == B_OK)
			status = written.WriteExactly(kept.data(), kept.size());
		keptSize += kept.size();
		kept.clear();
	};
	off_t size;
	status_t read = EachLineOf(_Path(kJournalName), &size,
		[&](std::string_view text, int64 job) {
			if (job < oldestKept)
				return;
			kept.append(text).append("\n");
			if (kept.size() >= 65536)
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
	if (status != B_OK)
		entry.Remove();
	else
		*sizeAfter = keptSize;
	return status;
}
