// The correction engine: one open file gets its type detected afresh, from
// a name without extension, and the stem of its name plus the extension
// its content asks for. Every failure after the first rename puts the old
// name back (RenameBack.h).
//
// Threading: Tailwright runs on its caller's thread, a job's, and blocks it
// while mimeset runs. It shares nothing between calls; corrections on other
// threads or in other processes are kept off the file by its lock and off
// the temporary name, one per directory, by CorrectionRecord.h.
#pragma once

#include "JobObserver.h"

#include <Entry.h>
#include <File.h>
#include <String.h>

// The leaf name a file bears, in its own directory, while its type is detected.
extern const char* const kTempName;

// `file` is open for reading and writing, `entry` names it without
// following links, `name` is its leaf name and `oldType` its type before,
// or empty. The caller's name and old type are left as they are; the
// outcome is in the file system and on standard output, and `observer`,
// where the caller gives one, hears of it too.
void Tailwright(BFile* file, BEntry* entry, BString* name, BString* oldType,
	JobObserver* observer = nullptr);
