// Taking back a job: each rename of the job in the journal (RenameJournal.h)
// is undone, newest first. A file gets its old name back only while its new
// path still names the file the journal recorded (device, inode and birth
// time), and only by a rename that replaces nothing; every file that cannot
// go back stays where it is and is named with the reason.
//
// A job that still runs may make more renames: it is waited for, a few
// seconds at most, and otherwise refused. The undo is recorded before the
// first file goes back, under the journal's lock, which it holds only to
// read the journal and to write that record: so a job is never taken back
// twice, nor gains renames afterwards, and the jobs that run meanwhile
// record theirs at once.
#pragma once

#include "RenameJournal.h"
#include "UndoResult.h"

#include <functional>

// How long an undo waits for a job that still runs.
constexpr bigtime_t kRunningJobPatience = 10000000;

// `job` 0 takes back the newest job not taken back yet. A non-zero `time`
// must be when the job began: a helper that holds the number of a job that
// has left the journal never takes back another that got it since.
// `waiting`, where given, hears of a wait for a running job before it.
void UndoJob(RenameJournal* journal, int64 job, int64 time, UndoResult* result,
	const std::function<void(int64 job)>& waiting = {});

// The words of a result for a person: the first line, and one line for
// each file, put back or not; names shown escaped (ShownText.h).
BString UndoHeadline(const UndoResult& result);
std::vector<BString> UndoLines(const UndoResult& result);
// What a wait for a running job is told with.
BString WaitingLine(int64 job);
// The local time, as the journal's listings show it.
BString LocalTime(int64 time);
