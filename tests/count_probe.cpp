// The program's main window (twWin), told that a job has done DONE of
// TOTAL files, as a job tells it: the picture of the drop box with its
// count, which the window tests hold the program's against. Without
// arguments it is told nothing. It runs until it is killed.
#include "JobProgress.h"
#include "twWin.h"

#include <Message.h>

#include <unistd.h>

#include <cstdlib>

int main(int argc, char** argv)
{
	twWin* window = new twWin;
	window->Show();
	if (argc == 3) {
		BMessage progress(kMsgJobProgress);
		progress.AddInt32(kJobProgressDone, atoi(argv[1]));
		progress.AddInt32(kJobProgressTotal, atoi(argv[2]));
		window->PostMessage(&progress);
	}
	for (;;)
		pause();
}
