/*
 * Sorts records into runs; the map from job number to index stays right because runs are only
 * appended.
 */
#include "JobRuns.h"

size_t JobRuns::Add(const JournalRecord& record, off_t offset, size_t lineSize)
{
	auto latest = fLatest.find(record.job);
	size_t index;
	if (latest == fLatest.end() || record.kind == RecordKind::kStarted) {
		if (latest != fLatest.end())
			fRuns[latest->second].superseded = true;
		index = fRuns.size();
		JobRun run;
		run.job = record.job;
		run.start = offset;
		run.started = record.kind == RecordKind::kStarted;
		fRuns.push_back(run);
		fLatest[record.job] = index;
	} else {
		index = latest->second;
	}
	JobRun& run = fRuns[index];
	// Lines of other jobs may lie between, so `start` plus `size` need not be its end.
	run.size += static_cast<off_t>(lineSize);
	if (record.kind == RecordKind::kEnded)
		run.ended = true;
	return index;
}
