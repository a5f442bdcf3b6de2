// Taking back a job: each rename of the job in the journal (RenameJournal.h)
// is undone, newest first, while the journal is locked. A file gets its old
// name back only while its new path still names the file the journal
// recorded (device, inode and birth time), and only by a rename that
// replaces nothing;
// every file that cannot go back stays where it is and is named with the
// reason. The job is then marked undone, whatever could not go back, so
// that it is never undone twice.
#pragma once

#include "UndoResult.h"

#include <RenameJournal.h>

// `job` 0 takes back the last job. A non-zero `time` must be when the job
// made its first rename: a helper that holds the number of a job that has
// left the journal never takes back another that got it since.
void UndoJob(RenameJournal* journal, int64 job, int64 time, UndoResult* result);

// The words of a result for a person: the first line, and one line for
// each file, put back or not.
BString UndoHeadline(const UndoResult& result);
std::vector<BString> UndoLines(const UndoResult& result);
// The local time, as the journal's listings show it.
BString LocalTime(int64 time);
