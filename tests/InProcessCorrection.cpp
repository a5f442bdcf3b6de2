/*
 * Runs Tailwright() on one file inside the test's process and returns what it printed with the
 * entry's final name, checking that the caller's strings come back unchanged.
 */
#include "InProcessCorrection.h"

#include "TestFiles.h"

#include "CorrectionEngine.h"

#include <Entry.h>
#include <File.h>

#include <gtest/gtest.h>

namespace testing_files {

Correction CorrectInProcess(const std::string& path, const char* oldType,
	const std::function<void()>& beforeEngine, JobObserver* observer)
{
	entry_ref ref;
	EXPECT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK);
	BEntry entry(&ref, false);
	BFile file(&ref, B_READ_WRITE);
	EXPECT_EQ(file.InitCheck(), B_OK);
	BString name(ref.name);
	BString type(oldType);
	if (beforeEngine)
		beforeEngine();
	Correction result;
	result.printed = CaptureStdout([&] { Tailwright(&file, &entry, &name, &type, observer); });
	char finalName[B_FILE_NAME_LENGTH] = "";
	EXPECT_EQ(entry.GetName(finalName), B_OK);
	result.finalName = finalName;
	// `ref` was filled before the engine ran and is not passed to it, so it still holds the
	// starting name.
	EXPECT_STREQ(name.String(), ref.name) << "the engine changed the caller's name";
	EXPECT_STREQ(type.String(), oldType) << "the engine changed the caller's old type";
	return result;
}

}  // namespace testing_files
