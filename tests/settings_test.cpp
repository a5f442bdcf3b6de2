// The settings file as the window saves it: replaced whole, so that a save
// that fails or a reader in the middle never finds it empty or cut short.
#include "ScopedVariable.h"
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

const BPoint kCorner(300, 200);

// Saves the window's corner and `style` as the window does.
void Save(int8 style)
{
	WriteSettings(kCorner, static_cast<CorrectionStyle>(style));
}

// The style a reader finds, or -100 when it finds none.
int8 SavedStyle()
{
	BMessage settings;
	ReadSettings(&settings);
	CorrectionStyle style;
	return FindCorrectionStyle(settings, &style) ? static_cast<int8>(style) : -100;
}

class SettingsFileTest : public ::testing::Test {
protected:
	void TearDown() override { sys::ClearFaults(); }

	ScratchDirectory fSettings;
	ScopedVariable fConfigHome{"XDG_CONFIG_HOME", fSettings.Path().c_str()};
};

TEST_F(SettingsFileTest, ASaveReplacesTheFileWholeUnderItsName)
{
	Save(2);
	// The corner first, then the style: the file's layout.
	BMessage settings;
	settings.AddPoint("winloc", kCorner);
	settings.AddInt8("CorrectionStyle", 2);
	BMallocIO flattened;
	ASSERT_EQ(settings.Flatten(&flattened), B_OK);
	EXPECT_EQ(ReadFile(fSettings / "Quenlow.Tailwright"),
		std::string(static_cast<const char*>(flattened.Buffer()), flattened.BufferLength()));
	EXPECT_EQ(fSettings.Names(), std::vector<std::string>{"Quenlow.Tailwright"});
}

// A disk full, or a failing disk, in the middle of a save.
TEST_F(SettingsFileTest, ASaveThatFailsLeavesTheOldFile)
{
	Save(2);
	const struct { sys::Call call; int error; } faults[] = {
		{sys::Call::Write, ENOSPC}, {sys::Call::Fsync, EIO}, {sys::Call::RenameAt, EIO},
	};
	for (const auto& fault : faults) {
		SCOPED_TRACE(fault.error);
		sys::InjectFault(fault.call, fault.error);
		Save(1);
		sys::ClearFaults();
		EXPECT_EQ(SavedStyle(), 2);
		EXPECT_EQ(fSettings.Names(), std::vector<std::string>{"Quenlow.Tailwright"});
	}
}

TEST_F(SettingsFileTest, AReaderMeanwhileFindsTheOldOrTheNewFile)
{
	Save(0);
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
		Save(i % 2 == 0 ? 3 : 0);
	}
	saving = false;
	reader.join();
	EXPECT_EQ(damaged, 0);
}

}  // namespace
