// The window from the keyboard, as the platform's controls behave: the focus
// starts on the radio button of the saved style, Tab and Shift+Tab go round
// every control, and Enter or Space presses the focused one.

#include "gui/WindowTest.h"

#include <gtest/gtest.h>

using namespace testing_files;
using namespace window_testing;
using namespace xsession;

namespace {

class KeysTest : public WindowTest {
protected:
	// The window of a program started with `style` saved, with the focus.
	WindowId Focused(int8 style)
	{
		SaveStyle(style);
		fProgram = StartWindow();
		WindowId window = MainWindow();
		if (window != kNoWindow && !focus(window))
			return kNoWindow;
		return window;
	}

	std::unique_ptr<Program> fProgram;
};

class FocusStartTest : public KeysTest, public ::testing::WithParamInterface<int> {
};

// Space turns on the focused button: one Tab from the saved style's is the next.
TEST_P(FocusStartTest, StartsOnTheSavedStylesButton)
{
	const int8 style = static_cast<int8>(GetParam());
	WindowId window = Focused(style);
	ASSERT_NE(window, kNoWindow);
	ASSERT_EQ(press({"Tab", "space"}), 0);
	EXPECT_TRUE(SettingsBecome(BPoint(300, 200), static_cast<int8>(style + 1)));
	EXPECT_EQ(Close(window, fProgram.get()), 0);
}

INSTANTIATE_TEST_SUITE_P(Styles, FocusStartTest, ::testing::Values(0, 1, 2));

TEST_F(KeysTest, TabAndShiftTabGoRoundTheControls)
{
	WindowId window = Focused(0);
	ASSERT_NE(window, kNoWindow);
	// Back from the first control to the last: About, which Return presses.
	ASSERT_EQ(press({"shift+Tab", "Return"}), 0);
	WindowId alert = Alert(window);
	ASSERT_NE(alert, kNoWindow);
	ASSERT_TRUE(focus(alert));
	ASSERT_EQ(press({"Return"}), 0);
	ASSERT_TRUE(wait_until([] { return viewable_windows("Tailwright").size() == 1; }));

	// On from About, the last, round to the first and to the second.
	ASSERT_TRUE(focus(window));
	ASSERT_EQ(press({"Tab", "Tab", "space"}), 0);
	EXPECT_TRUE(SettingsBecome(BPoint(300, 200), 1));
	// And back round from the first: Ask, before About.
	ASSERT_EQ(press({"shift+Tab", "shift+Tab", "shift+Tab", "space"}), 0);
	EXPECT_TRUE(SettingsBecome(BPoint(300, 200), 3));
	EXPECT_EQ(Close(window, fProgram.get()), 0);
}

TEST_F(KeysTest, EnterTurnsOnTheFocusedRadioButton)
{
	WindowId window = Focused(2);
	ASSERT_NE(window, kNoWindow);
	ASSERT_EQ(press({"shift+Tab", "Return"}), 0);
	EXPECT_TRUE(SettingsBecome(BPoint(300, 200), 1));
	ASSERT_EQ(press({"Tab", "Tab", "KP_Enter"}), 0);
	EXPECT_TRUE(SettingsBecome(BPoint(300, 200), 3));
	EXPECT_EQ(Close(window, fProgram.get()), 0);
}

class AboutKeyTest : public KeysTest, public ::testing::WithParamInterface<const char*> {
};

TEST_P(AboutKeyTest, OpensTheAlert)
{
	// From Ask, the last radio button, Tab goes to About.
	WindowId window = Focused(3);
	ASSERT_NE(window, kNoWindow);
	ASSERT_EQ(press({"Tab", GetParam()}), 0);
	WindowId alert = Alert(window);
	ASSERT_NE(alert, kNoWindow);
	ASSERT_TRUE(focus(alert));
	// "Godspeed", the default, has the focus; Space presses it as Return does.
	ASSERT_EQ(press({GetParam()}), 0);
	EXPECT_TRUE(wait_until([] { return viewable_windows("Tailwright").size() == 1; }));
	EXPECT_EQ(Close(window, fProgram.get()), 0);
	EXPECT_EQ(ReadFile(SettingsPath()), settings_bytes(BPoint(300, 200), 3));
}

INSTANTIATE_TEST_SUITE_P(Keys, AboutKeyTest, ::testing::Values("Return", "space"),
	[](const ::testing::TestParamInfo<const char*>& info) {
		return std::string(info.param) == "Return" ? "Enter" : "Space";
	});

}  // namespace
