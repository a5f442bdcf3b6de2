// tailwright-detector: the user's detection service.
//
// mimeset starts it, detached, when it finds none (mimeset-alone
// --start-service); it then types the files that later mimesets hand it,
// with libmagic loaded once, and ends when nobody has asked for a few seconds
// (DetectorService.h). It takes no arguments and says nothing: the loser of
// two started at once, or one that cannot listen, just ends.
#include "DetectorService.h"

#include <csignal>
#include <cstdio>
#include <malloc.h>
#include <sys/stat.h>

int main(int argc, char**)
{
	if (argc != 1) {
		fprintf(stderr, "usage: tailwright-detector (mimeset starts it)\n");
		return 2;
	}
	umask(077);
	signal(SIGPIPE, SIG_IGN);
	// The workers share one heap: in an arena of its own each worker's
	// heap grew and shrank page by page with every file libmagic read
	// (a dozen mprotect calls a request).
	mallopt(M_ARENA_MAX, 1);

	DetectorService service;
	status_t status = service.Open();
	if (status == B_BUSY)
		return 0;
	if (status != B_OK)
		return 1;
	service.Run();
	return 0;
}
