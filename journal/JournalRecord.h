// JournalRecord: one line of the journal (RenameJournal.h), read and
// written. Every field is checked as it is read: a line of another form, a
// number of more digits than a job's or past what the type holds, a path
// left empty, is no record at all.
#pragma once

#include "JournalRename.h"

#include <string_view>

enum class RecordKind {
	kNone,  // a line of another form: the header, damage
	kStarted,
	kRename,
	kEnded,
	kUndone,
};

struct JournalRecord {
	RecordKind kind = RecordKind::kNone;
	int64 job = 0;
	int64 time = 0;
	// kRename only: its job and time are the record's.
	JournalRename rename;
};

// The highest number a job gets; the one after it is 1 again.
constexpr int64 kLastJobNumber = 999999999999999999LL;

// The record `line` holds (without its line break). `withPaths` false
// checks the paths without unescaping them, for the readers that only need
// to know whose line it is.
JournalRecord ReadRecord(std::string_view line, bool withPaths = true);

// The line of a record, with its line break.
BString RenameLine(const JournalRename& rename);
// "started", "ended" and "undone" lines.
BString MarkLine(RecordKind kind, int64 job, int64 time);
