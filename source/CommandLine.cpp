// The command line: "Tailwright style:[add|correct|remove] /path/file"
// checks its arguments and that the file opens, posts one job with its
// style to the worker and quits the application, which finishes the job
// first. Everything goes to standard output; the exit status is always 0.
#include "twApp.h"

#include "JobHandler.h"
#include "StatusReport.h"
#include "twConfig.h"
#include "twLooper.h"

#include <Entry.h>
#include <File.h>

#include <cstdio>

static void PrintUsage()
{
	printf("Syntax:  Tailwright style:[add|correct|remove] /path/file \n");
	printf("%s\n", kCreditLine);
	printf("email: %s  homepage: %s\n", kContactEmail, homepageURL);
	printf("\n");
}

// The style a style word names; false for any other word.
static bool StyleOfWord(const BString& word, CorrectionStyle* style)
{
	static const struct {
		const char* word;
		CorrectionStyle style;
	} kWords[] = {
		{"style:add", CorrectionStyle::kCorrectOrAdd},
		{"style:correct", CorrectionStyle::kCorrectExisting},
		{"style:remove", CorrectionStyle::kRemove},
	};
	for (const auto& entry : kWords) {
		if (word == entry.word) {
			*style = entry.style;
			return true;
		}
	}
	return false;
}

// The end of every refused command line but the shortest, which quits at
// once. The window is kept from opening here too: a usage error must not
// flash a window.
void twApp::QuitWithUsage()
{
	PrintUsage();
	commandLineJob = true;
	PostMessage(B_QUIT_REQUESTED);
}

void twApp::ArgvReceived(int32 argc, char** argv)
{
	if (argc <= 2) {
		printf("Both file and style, please.\n");
		PrintUsage();
		Quit();
		return;
	}
	if (argc >= 4) {
		printf("Not more than one file, please.\n");
		QuitWithUsage();
		return;
	}
	CorrectionStyle style;
	if (!StyleOfWord(BString(argv[1]), &style)) {
		printf("What style?\n");
		QuitWithUsage();
		return;
	}

	entry_ref ref;
	get_ref_for_path(argv[2], &ref);
	// Only the check: nothing is read, and the worker opens the file itself.
	BFile file;
	status_t status = file.SetTo(&ref, B_READ_ONLY);
	if (status != B_OK) {
		printf("Tailwright could not open file: %s \n", argv[2]);
		error_check("", status);
		QuitWithUsage();
		return;
	}

	commandLineJob = true;
	BMessage job(kMsgRefs);
	job.AddRef("refs", &ref);
	AddStyle(&job, style);
	looper->PostMessage(&job);
	PostMessage(B_QUIT_REQUESTED);
}
