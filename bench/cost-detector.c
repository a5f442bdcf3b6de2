/*
 * A detector's start-up, one step more in each mode, so that the differences
 * between the modes' run times are the steps' costs in a fresh process:
 *
 *     cost-detector start          libmagic loaded by the dynamic loader, no more
 *     cost-detector load           and the magic database loaded
 *     cost-detector detect FILE    and the content of FILE named
 *
 * The calls are those mimeset makes, without its attribute calls. A fourth
 * mode detects as the third and prints the microseconds the naming took, to
 * tell which kinds of content cost the most in a detector's first (and only)
 * detection:
 *
 *     cost-detector time FILE
 */
#include <fcntl.h>
#include <magic.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static int name_content(magic_t cookie, const char* path)
{
	int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
	int result = fd >= 0 && magic_descriptor(cookie, fd) != NULL ? 0 : 1;
	if (fd >= 0)
		close(fd);
	return result;
}

static double now(void)
{
	struct timespec time;
	clock_gettime(CLOCK_MONOTONIC, &time);
	return time.tv_sec * 1e6 + time.tv_nsec / 1e3;
}

// Detects the file at `path`, or only loads when there is none; with
// `report`, prints the time the naming took.
static int detect(const char* path, int report)
{
	magic_t cookie = magic_open(MAGIC_MIME_TYPE | MAGIC_ERROR);
	if (cookie == NULL || magic_load(cookie, NULL) != 0)
		return 1;
	int result = 0;
	if (path != NULL) {
		double start = now();
		result = name_content(cookie, path);
		if (report)
			printf("%.1f\n", now() - start);
	}
	magic_close(cookie);
	return result;
}

int main(int argc, char** argv)
{
	if (argc == 2 && strcmp(argv[1], "start") == 0)
		return magic_version() > 0 ? 0 : 1;
	if (argc == 2 && strcmp(argv[1], "load") == 0)
		return detect(NULL, 0);
	if (argc == 3 && strcmp(argv[1], "detect") == 0)
		return detect(argv[2], 0);
	if (argc == 3 && strcmp(argv[1], "time") == 0)
		return detect(argv[2], 1);
	return 2;
}
