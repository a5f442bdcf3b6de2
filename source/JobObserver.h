// JobObserver: what the job handler and the engine say about each file of a
// job, at the points where they decide what becomes of it. A job carries
// one (JobRecord.h); what they print stays what it was, since an observer
// only listens.
#pragma once

#include "FileOutcome.h"

#include <Entry.h>
#include <Node.h>

class JobObserver {
public:
	virtual ~JobObserver() = default;

	// The file of `ref` is the next one the job tells of.
	virtual void FileBegun(const entry_ref&) {}

	// The file, held open, bears its new name now, which `entry` names;
	// `oldName` is the leaf name it bore before, in the same directory.
	virtual void FileRenamed(const BNode* file, const BEntry* entry, const char* oldName) = 0;
	// The file keeps its name, for the reason `outcome` says.
	virtual void FileKept(const char* name, FileOutcome outcome, const char* detail = "") = 0;

	// Hears everything and keeps nothing: for a correction outside a job.
	static JobObserver& Nobody();
};
