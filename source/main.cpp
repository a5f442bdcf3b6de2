// Tailwright gives files the extension that matches their content.
//
// Every way in ends in HandleRefs (JobHandler.h): the file manager's add-on
// call (process_refs), files dropped on the window or opened with the
// application, and the command line. HandleRefs settles the correction
// style of a job once, then hands each file to Tailwright, the engine
// (CorrectionEngine.h): it moves the file to a temporary name without
// extension, lets mimeset detect its type afresh, and renames it to its
// stem plus the type's preferred extension. Every failure after the first
// rename puts the old name back.
//
// Started as a program, it is the application: made with its worker looper
// running, then run until it quits, which it does only once the jobs queued
// before have been done. The exit status is always 0.
#include "twApp.h"

int main()
{
	new twApp;
	be_app->Run();
	return 0;
}
