/*
 * Runs addon-host with the holding mimeset named by its PATH, so a job stops partway until
 * Finish() releases it or Kill() ends it.
 */
#include "HeldJob.h"

namespace testing_files {

HeldJob::HeldJob(const std::vector<std::string>& files, size_t heldAt,
	const std::vector<std::string>& environment, const char* pause)
	:
	fHeld(heldAt, pause)
{
	std::vector<std::string> argv = {TEST_HELPER_DIR "/addon-host",
		TEST_HELPER_DIR "/" TEST_ADDON_NAME};
	argv.insert(argv.end(), files.begin(), files.end());
	std::vector<std::string> changes = environment;
	// Added last, so it comes after whatever PATH `environment` sets.
	changes.push_back(fHeld.PathVariable());
	fJob = std::make_unique<window_testing::Program>(argv, changes, fHeld / "out");
}

HeldJob::~HeldJob()
{
	if (fJob != nullptr && fJob->Running())
		Finish();
}

int HeldJob::Finish()
{
	fHeld.Release();
	return fJob->ExitStatus();
}

void HeldJob::Kill()
{
	// Leaves fJob null, which the destructor checks; Finish() must not follow.
	fJob.reset();
	fHeld.Kill();
}

}  // namespace testing_files
