// One job of N refs through HandleRefs with style 1 on names without an
// extension: every file is opened and its type read, none is changed. Prints
// the time per file and the memory before the message, with it, and at the
// job's peak, so that both can be compared from 1,000 to 100,000 refs.
//
//     job-bench DIRECTORY N

#include "JobHandler.h"

#include <Entry.h>
#include <Message.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

static long resident_kib()
{
	std::ifstream status("/proc/self/status");
	std::string line;
	while (std::getline(status, line)) {
		if (line.rfind("VmRSS:", 0) == 0)
			return std::strtol(line.c_str() + 6, nullptr, 10);
	}
	return -1;
}

static long peak_kib()
{
	struct rusage usage;
	getrusage(RUSAGE_SELF, &usage);
	return usage.ru_maxrss;
}

int main(int argc, char** argv)
{
	if (argc != 3) {
		fprintf(stderr, "usage: job-bench DIRECTORY N\n");
		return 2;
	}
	std::string directory = argv[1];
	long count = std::strtol(argv[2], nullptr, 10);
	for (long i = 0; i < count; i++)
		std::ofstream(directory + "/file" + std::to_string(i)) << "content " << i << "\n";

	long before = resident_kib();
	BMessage job(kMsgRefs);
	AddStyle(&job, CorrectionStyle::kCorrectExisting);
	for (long i = 0; i < count; i++) {
		entry_ref ref;
		get_ref_for_path((directory + "/file" + std::to_string(i)).c_str(), &ref);
		job.AddRef("refs", &ref);
	}
	long withMessage = resident_kib();

	// The reports of files without a type are part of the work; keep them.
	FILE* reports = freopen("/dev/null", "w", stdout);
	auto start = std::chrono::steady_clock::now();
	HandleRefs(&job);
	double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	fflush(reports);

	fprintf(stderr, "%8ld refs  %7.2f us/file  rss before %ld KiB, with message %ld KiB,"
		" peak %ld KiB  (left in message: %s)\n", count, seconds * 1e6 / count, before,
		withMessage, peak_kib(), job.HasRef("refs") ? "some" : "none");
	return 0;
}
