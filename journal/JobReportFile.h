// JobReportFile: the whole report of a job from the desktop, which its
// notification's "Details" opens: a plain text file in the user's state
// directory, tailwright/reports/, named by when the job ended. Its counts
// come first, then one line a file under the folder the file lies in,
// names shown with their control characters escaped (ShownText.h):
//
//     Tailwright, 2024-05-01 12:00:00
//     3 renamed, 1 already right, 1 not renamed
//
//     In /home/me/Pictures:
//       photo.jpeg → photo.jpg
//       fits.pdf already has the right name
//       holiday is a folder
//
// The lines go to a file without a name while the job runs, so that a job
// of any size holds none of them and a job cut short leaves nothing;
// Finish() puts them below the counts, under the report's name. The newest
// kKept reports stay.
//
// Threading: lives on the job's thread, for one job.
#pragma once

#include <File.h>
#include <String.h>

class JobReportFile {
public:
	static constexpr size_t kKept = 20;

	JobReportFile();

	// A line about a file of the folder `folder`.
	void AddLine(const char* folder, const BString& line);
	// Writes the report, `summary` below its first line; `path` is where,
	// or empty when it could not be written.
	void Finish(const BString& summary, BString* path);

private:
	status_t _Begin();
	status_t _Flush();
	status_t _WriteReport(const BString& summary, const BString& path);

	BString fDirectory;
	BFile fLines;
	BString fPending;
	BString fFolder;
	// Once anything failed, nothing more is tried.
	status_t fStatus;
	bool fBegun;
	bool fAnyLine;
};
