/*
 * Gathers a job's lines in memory, spills them block by block into a nameless working file, and
 * finally copies them below a heading into the finished report. AddLine() and Finish() each open
 * the working file if that has not happened yet, so a job without lines still gets a report.
 * fStatus keeps the first failure of the working file and stops further writing; Finish() tells
 * its caller of a failure only by an empty path.
 */
#include "JobReportFile.h"

#include "ShownText.h"

#include <Directory.h>
#include <Entry.h>
#include <FindDirectory.h>
#include <Path.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <vector>

static const char* const kReportsPath = "tailwright/reports";
static const char* const kSuffix = ".txt";
static const mode_t kDirectoryMode = 0700;
// Lines are written a block at a time.
static const int32 kBlock = 64 * 1024;

JobReportFile::JobReportFile()
	:
	fStatus(B_OK),
	fBegun(false),
	fAnyLine(false)
{
}

// The directory, and the file the lines go to, which loses its name at once.
status_t JobReportFile::_Begin()
{
	// Set before the first step that can fail, so that a failed start is not repeated for the next
	// line.
	fBegun = true;
	BPath state;
	status_t status = find_directory(B_USER_STATE_DIRECTORY, &state);
	BPath directory;
	if (status == B_OK)
		status = directory.SetTo(state.Path(), kReportsPath);
	if (status == B_OK)
		status = create_directory(directory.Path(), kDirectoryMode);
	if (status != B_OK)
		return status;
	fDirectory = directory.Path();
	char leaf[64];
	// Process id and object address keep reports in progress at the same time from choosing the
	// same name.
	snprintf(leaf, sizeof(leaf), ".lines-%d-%p", static_cast<int>(getpid()),
		static_cast<void*>(this));
	BPath lines(fDirectory.String(), leaf);
	status = fLines.SetTo(lines.Path(), B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS);
	if (status != B_OK)
		return status;
	// The open fLines keeps the data reachable without a name, and the space is freed once it is
	// closed.
	BEntry entry(lines.Path());
	return entry.Remove();
}

status_t JobReportFile::_Flush()
{
	const ssize_t written = fLines.Write(fPending.String(), fPending.Length());
	const bool whole = written == fPending.Length();
	fPending = "";
	// A negative result is itself the error code; a write that came up short becomes B_IO_ERROR.
	return written < 0 ? static_cast<status_t>(written) : whole ? B_OK : B_IO_ERROR;
}

void JobReportFile::AddLine(const char* folder, const BString& line)
{
	if (!fBegun)
		fStatus = _Begin();
	if (fStatus != B_OK)
		return;
	// Only the previous line's folder is remembered, so lines from folders A, B, A print the
	// heading of A twice.
	if (fFolder != folder) {
		fFolder = folder;
		fPending << (fAnyLine ? "\n" : "") << "In " << ShownText(folder) << ":\n";
	}
	fPending << "  " << ShownText(line.String()) << "\n";
	fAnyLine = true;
	if (fPending.Length() >= kBlock)
		fStatus = _Flush();
}

// The report's name: when it was written, then which process and which of
// its reports, so that names sort as the reports were made.
static BString ReportLeaf()
{
	static std::atomic<int> made{0};
	const time_t now = time(nullptr);
	struct tm local;
	localtime_r(&now, &local);
	char leaf[80];
	int length = strftime(leaf, sizeof(leaf), "%Y%m%d-%H%M%S", &local);
	snprintf(leaf + length, sizeof(leaf) - length, "-%d-%d%s", static_cast<int>(getpid()),
		++made, kSuffix);
	return leaf;
}

status_t JobReportFile::_WriteReport(const BString& summary, const BString& path)
{
	BFile report;
	status_t status = report.SetTo(path.String(), B_WRITE_ONLY | B_CREATE_FILE | B_FAIL_IF_EXISTS);
	if (status != B_OK)
		return status;
	const time_t now = time(nullptr);
	struct tm local;
	localtime_r(&now, &local);
	char when[40];
	strftime(when, sizeof(when), "%Y-%m-%d %H:%M:%S", &local);
	BString head;
	head << "Tailwright, " << when << "\n" << summary << "\n\n";
	if (report.Write(head.String(), head.Length()) != head.Length())
		return B_IO_ERROR;
	std::vector<char> block(kBlock);
	for (off_t position = 0;;) {
		// Reads by explicit position, because the earlier writes left the file's own position at
		// its end. A result of 0 is the end of the lines.
		const ssize_t got = fLines.ReadAt(position, block.data(), block.size());
		if (got < 0)
			return static_cast<status_t>(got);
		if (got == 0)
			return B_OK;
		if (report.Write(block.data(), got) != got)
			return B_IO_ERROR;
		position += got;
	}
}

void JobReportFile::Finish(const BString& summary, BString* path)
{
	path->SetTo("");
	if (!fBegun)
		fStatus = _Begin();
	// Up to a block of lines may still be in memory, and _WriteReport() copies only what has
	// reached fLines.
	if (fStatus == B_OK && fPending.Length() > 0)
		fStatus = _Flush();
	if (fStatus != B_OK)
		return;
	BString written(fDirectory);
	written << "/" << ReportLeaf();
	if (_WriteReport(summary, written) != B_OK) {
		BEntry(written.String()).Remove();
		return;
	}
	*path = written;
	keep_last_files(fDirectory.String(), kSuffix, kKept);
}
