// Volumes for the tests, where users' misnamed files live: a fresh image
// of vfat, exFAT or NTFS mounted with FUSE in a scratch directory, or a
// scratch directory on which the system-call seam stands for a file system
// without user attributes, rename flags and hard links. A mount is undone
// however the test ends; a FUSE daemon that will not go is killed.
#pragma once

#include "TestFiles.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace testing_files {

class TestVolume {
public:
	enum Kind { kSeam, kFat, kExfat, kNtfs };

	explicit TestVolume(Kind kind);
	~TestVolume();

	static const char* Name(Kind kind);

	// Empty when the volume is there; otherwise why this machine cannot
	// have it, for the test to say when it skips.
	const std::string& Unavailable() const { return fUnavailable; }
	// A directory on the volume, and where the platform keeps what the
	// volume cannot (the runtime directory).
	std::string Path() const { return fMountPoint.Path(); }
	std::string operator/(const std::string& leaf) const { return fMountPoint / leaf; }
	std::string RuntimeDirectory() const { return fRuntime.Path(); }

	bool KeepsAttributes() const { return fKind == kNtfs; }
	bool CaseInsensitive() const { return fKind == kFat || fKind == kExfat; }

	// For programs: the runtime directory and, on the seam, its faults.
	std::vector<std::string> Environment() const;
	// The seam's faults in this process too, until Disarm(); nothing for a
	// real volume. The process's XDG_RUNTIME_DIR is the test's to set.
	void Arm() const;
	void Disarm() const;

	// A power cut: the volume's daemon dies with what it had not written,
	// the volume is mounted again, and what the platform kept in the
	// runtime directory is gone. False, after saying why, when the volume
	// does not come back.
	bool PowerCut();

private:
	bool _Make();
	bool _Mount();
	void _Unmount(bool lazily);
	void _Fail(const std::string& why);

	Kind fKind;
	ScratchDirectory fImages;
	ScratchDirectory fMountPoint;
	ScratchDirectory fRuntime;
	std::string fImage;
	pid_t fDaemon = -1;
	std::string fUnavailable;
};

}  // namespace testing_files
