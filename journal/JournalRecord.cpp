/*
 * Turns journal lines into records and back. A line is split at its tabs into word, job number and
 * time, and a rename adds device, node, birth and both paths. ReadRecord gives a record of kind
 * kNone as soon as one field fails, so callers need only look at the kind. Paths are escaped when
 * written, so a tab or line break in a file name can't split a line.
 */
#include "JournalRecord.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

const struct { RecordKind kind; std::string_view word; } kWords[] = {
	{RecordKind::kStarted, "started"},
	{RecordKind::kRename, "rename"},
	{RecordKind::kEnded, "ended"},
	{RecordKind::kUndone, "undone"},
};

std::string_view WordOf(RecordKind kind)
{
	for (const auto& entry : kWords) {
		if (entry.kind == kind)
			return entry.word;
	}
	return "";
}

RecordKind KindOf(std::string_view word)
{
	for (const auto& entry : kWords) {
		if (entry.word == word)
			return entry.kind;
	}
	return RecordKind::kNone;
}

// Decimal digits alone, up to `largest`: never past what the type holds.
template<typename Number>
bool ReadNumber(std::string_view field, Number largest, Number* value)
{
	if (field.empty())
		return false;
	Number number = 0;
	for (char c : field) {
		if (c < '0' || c > '9')
			return false;
		Number digit = static_cast<Number>(c - '0');
		// Checked before multiplying, so the number can't overflow: with `largest` 255 and 25 read
		// so far, a 5 passes, as (255 - 5) / 10 is 25, while a 6 is refused, as (255 - 6) / 10 is
		// 24.
		if (number > (largest - digit) / 10)
			return false;
		number = number * 10 + digit;
	}
	*value = number;
	return true;
}

bool JobNumber(std::string_view field, int64* job)
{
	return ReadNumber(field, kLastJobNumber, job) && *job > 0;
}

bool Signed(std::string_view field, int64* value)
{
	// A minus sign is no digit here, so the range is 0 to INT64_MAX.
	return ReadNumber(field, INT64_MAX, value);
}

// Device and inode numbers, which use all 64 bits.
bool Unsigned(std::string_view field, uint64* value)
{
	return ReadNumber(field, UINT64_MAX, value);
}

// Gives at least one field, an empty one for an empty line, so fields[0] exists. The fields are
// views into the caller's text and must not outlive it.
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

void AppendEscaped(std::string* line, const BString& path)
{
	for (const char* c = path.String(); *c != '\0'; c++) {
		switch (*c) {
			// Escaped too, or a backslash followed by a t in a name would read back as a tab.
			case '\\': *line += "\\\\"; break;
			case '\t': *line += "\\t"; break;
			case '\n': *line += "\\n"; break;
			default: *line += *c; break;
		}
	}
}

BString Unescaped(std::string_view field)
{
	std::string path;
	for (size_t i = 0; i < field.size(); i++) {
		// A lone backslash at the end stands for itself.
		if (field[i] != '\\' || i + 1 == field.size()) {
			path += field[i];
			continue;
		}
		char next = field[++i];
		path += next == 't' ? '\t' : next == 'n' ? '\n' : next;
	}
	return BString(path.c_str());
}

bool ReadRename(const std::vector<std::string_view>& fields, bool withPaths,
	JournalRename* rename)
{
	uint64 device, node;
	int64 birth;
	if (fields.size() != 8 || !Unsigned(fields[3], &device) || !Unsigned(fields[4], &node)
		|| !Signed(fields[5], &birth) || fields[6].empty() || fields[7].empty()) {
		return false;
	}
	// RenameLine widened it to 64 bits; narrowing gives a negative device back: -1 is written as
	// 18446744073709551615.
	rename->device = static_cast<dev_t>(device);
	rename->node = static_cast<ino_t>(node);
	rename->birth = birth;
	if (withPaths) {
		rename->oldPath = Unescaped(fields[6]);
		rename->newPath = Unescaped(fields[7]);
	}
	return true;
}

}  // namespace

JournalRecord ReadRecord(std::string_view line, bool withPaths)
{
	JournalRecord record;
	std::vector<std::string_view> fields = Fields(line);
	RecordKind kind = KindOf(fields[0]);
	// The count is checked before fields 1 and 2 are touched.
	if (kind == RecordKind::kNone || fields.size() < 3 || !JobNumber(fields[1], &record.job)
		|| !Signed(fields[2], &record.time)) {
		// A fresh record, since `record.job` may be filled in already.
		return JournalRecord();
	}
	if (kind == RecordKind::kRename) {
		if (!ReadRename(fields, withPaths, &record.rename))
			return JournalRecord();
		record.rename.job = record.job;
		record.rename.time = record.time;
	} else if (fields.size() != 3) {
		return JournalRecord();
	}
	record.kind = kind;
	return record;
}

BString RenameLine(const JournalRename& rename)
{
	// Five numbers of at most 20 characters and six tabs make 106, plus the closing zero.
	char numbers[128];
	snprintf(numbers, sizeof(numbers), "\t%lld\t%lld\t%llu\t%llu\t%lld\t",
		static_cast<long long>(rename.job), static_cast<long long>(rename.time),
		static_cast<unsigned long long>(rename.device),
		static_cast<unsigned long long>(rename.node), static_cast<long long>(rename.birth));
	std::string line(WordOf(RecordKind::kRename));
	line += numbers;
	AppendEscaped(&line, rename.oldPath);
	line += "\t";
	AppendEscaped(&line, rename.newPath);
	line += "\n";
	return BString(line.c_str());
}

BString MarkLine(RecordKind kind, int64 job, int64 time)
{
	char numbers[64];
	snprintf(numbers, sizeof(numbers), "\t%lld\t%lld\n", static_cast<long long>(job),
		static_cast<long long>(time));
	std::string line(WordOf(kind));
	line += numbers;
	return BString(line.c_str());
}
