/*
 * Passes each rename to the journal, and each outcome to the report and, for a desktop job, to the
 * progress and the report file. FileBegun() must come before the outcome of its file, since
 * _Done() puts the line under the folder noted there. Finish() comes last: it ends the journal's
 * job and gives the report its number before the notice is made from it.
 */
#include "JobRecord.h"

#include "DesktopNotice.h"

#include <DesktopNotification.h>
#include <NodeIdentity.h>
#include <Path.h>

static const char* const kArrow = " \xE2\x86\x92 ";

JobRecord::JobRecord(bool fromDesktop, int32 total)
	:
	fJob(0),
	fTime(0),
	fRecorded(true)
{
	if (!fromDesktop)
		return;
	fProgress = std::make_unique<JobProgress>(total);
	if (DesktopNotification::HasSessionBus())
		fReportFile = std::make_unique<JobReportFile>();
}

void JobRecord::FileBegun(const entry_ref& ref)
{
	fFolder = ref.directory_path();
}

void JobRecord::_Done(const BString& line)
{
	if (fReportFile != nullptr)
		fReportFile->AddLine(fFolder.String(), line);
	if (fProgress != nullptr)
		fProgress->FileDone();
}

void JobRecord::FileRenamed(const BNode* file, const BEntry* entry, const char* oldName)
{
	fReport.AddRenamed(oldName, entry->Name());
	if (fRecorded)
		_Record(file, entry, oldName);
	BString line(oldName);
	line << kArrow << entry->Name();
	_Done(line);
}

void JobRecord::_Record(const BNode* file, const BEntry* entry, const char* oldName)
{
	JournalRename rename;
	node_identity node;
	BPath newPath;
	BPath directory;
	status_t status = get_node_identity(file, &node);
	if (status == B_OK)
		status = newPath.SetTo(entry);
	if (status == B_OK)
		status = newPath.GetParent(&directory);
	if (status == B_OK)
		status = fJournal.Lock();
	// Only the first rename to get this far starts a job; where nothing is renamed fJob stays 0,
	// and Finish() then has none to end.
	if (status == B_OK && fJob == 0) {
		fTime = RenameJournal::Now();
		status = fJournal.StartJob(fTime, &fJob);
	}
	if (status == B_OK) {
		rename.job = fJob;
		rename.time = RenameJournal::Now();
		rename.device = node.device;
		rename.node = node.node;
		rename.birth = node.birth;
		rename.oldPath = directory.Path();
		// The root's path already ends in a slash: "/" and "a" give "/a", while "/home" and "a"
		// give "/home/a".
		if (rename.oldPath != "/")
			rename.oldPath << "/";
		rename.oldPath << oldName;
		rename.newPath = newPath.Path();
		status = fJournal.AppendRename(rename);
	}
	// Every failure above ends here too; without the lock held this does nothing.
	fJournal.Unlock();
	fRecorded = status == B_OK;
}

void JobRecord::FileKept(const char* name, FileOutcome outcome, const char* detail)
{
	const BString sentence = DescribeOutcome(name, outcome, detail);
	if (outcome == FileOutcome::kNameFits)
		fReport.AddFitting();
	else
		fReport.AddProblem(sentence);
	_Done(sentence);
}

void JobRecord::Finish()
{
	// Its end is recorded before anybody hears of it: an undo from the
	// notification finds the job ended.
	if (fJob != 0 && fJournal.Lock() == B_OK) {
		fJournal.EndJob(RenameJournal::Now());
		fJournal.Unlock();
	}
	// One failed record leaves fRecorded false, so CanUndo() is false even if earlier renames were
	// journaled.
	fReport.SetJournal(fJob, fTime, fRecorded);
	if (fProgress != nullptr)
		_Notice();
}

void JobRecord::_Notice()
{
	fReport.SetProgressNotification(fProgress->Finish());
	if (fReportFile != nullptr && !fReport.IsEmpty()) {
		BString path;
		fReportFile->Finish(fReport.Summary(), &path);
		fReport.SetReportPath(path.String());
	}
	if (NoticeOnDesktop(fReport) != B_OK)
		fProgress->Withdraw();
}
