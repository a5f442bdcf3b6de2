// The settings file as the window saves it: replaced whole, so that a save
// that fails or a reader in the middle never finds it empty or cut short.
#include "TestFiles.h"
#include "Watchdog.h"

#include "SettingsFile.h"

#include <DataIO.h>
#include <SystemCalls.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <thread>

using namespace testing_files;

namespace {

BMessage Settings(int8 style)
{
	BMessage settings;
	settings.AddPoint("winloc", BPoint(300, 200));
	settings.AddInt8("CorrectionStyle", style);
	return settings;
}

// The style a reader finds, or -100 when it finds none.
int8 SavedStyle()
{
	BMessage settings;
	ReadSettings(&settings);
	int8 style;
	return settings.FindInt8("CorrectionStyle", &style) == B_OK ? style : -100;
}

class SettingsFileTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		const char* saved = getenv("XDG_CONFIG_HOME");
		fHadConfigHome = saved != nullptr;
		fSavedConfigHome = fHadConfigHome ? saved : "";
		setenv("XDG_CONFIG_HOME", fSettings.Path().c_str(), 1);
	}

	void TearDown() override
	{
		sys::ClearFaults();
		if (fHadConfigHome)
			setenv("XDG_CONFIG_HOME", fSavedConfigHome.c_str(), 1);
		else
			unsetenv("XDG_CONFIG_HOME");
	}

	ScratchDirectory fSettings;
	std::string fSavedConfigHome;
	bool fHadConfigHome = false;
};

TEST_F(SettingsFileTest, ASaveReplacesTheFileWholeUnderItsName)
{
	BMessage settings = Settings(2);
	WriteSettings(&settings);
	BMallocIO flattened;
	ASSERT_EQ(settings.Flatten(&flattened), B_OK);
	EXPECT_EQ(ReadFile(fSettings / "Quenlow.Tailwright"),
		std::string(static_cast<const char*>(flattened.Buffer()), flattened.BufferLength()));
	EXPECT_EQ(fSettings.Names(), std::vector<std::string>{"Quenlow.Tailwright"});
}

// A disk full, or a failing disk, in the middle of a save.
TEST_F(SettingsFileTest, ASaveThatFailsLeavesTheOldFile)
{
	BMessage old = Settings(2);
	WriteSettings(&old);
	const struct { sys::Call call; int error; } faults[] = {
		{sys::Call::Write, ENOSPC}, {sys::Call::Fsync, EIO}, {sys::Call::RenameAt, EIO},
	};
	for (const auto& fault : faults) {
		SCOPED_TRACE(fault.error);
		sys::InjectFault(fault.call, fault.error);
		BMessage settings = Settings(1);
		WriteSettings(&settings);
		sys::ClearFaults();
		EXPECT_EQ(SavedStyle(), 2);
		EXPECT_EQ(fSettings.Names(), std::vector<std::string>{"Quenlow.Tailwright"});
	}
}

TEST_F(SettingsFileTest, AReaderMeanwhileFindsTheOldOrTheNewFile)
{
	BMessage first = Settings(0);
	WriteSettings(&first);
	Watchdog watchdog(std::chrono::seconds(60), "saving while reading");
	std::atomic<bool> saving{true};
	std::atomic<int> damaged{0};
	std::thread reader([&] {
		while (saving) {
			int8 style = SavedStyle();
			if (style != 0 && style != 3)
				damaged++;
		}
	});
	for (int i = 0; i < 500; i++) {
		BMessage settings = Settings(i % 2 == 0 ? 3 : 0);
		WriteSettings(&settings);
	}
	saving = false;
	reader.join();
	EXPECT_EQ(damaged, 0);
}

}  // namespace
