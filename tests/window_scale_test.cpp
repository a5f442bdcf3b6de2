// The window, the style menu and the About alert on a screen of 192 dpi:
// the same, twice as large. The X resource database's Xft.dpi (what xrdb
// sets) or GDK_SCALE gives the scale; the program's own coordinates, the
// saved corner among them, stay in its units, the screen's pixels at 96 dpi.

#include "gui/WindowTest.h"

#include <gtest/gtest.h>

using namespace testing_files;
using namespace window_testing;
using namespace xsession;

namespace {

// The label of "Remove", beside its indicator, in the window's units.
constexpr Spot kRemoveLabelFrom = {22, 46};
constexpr Spot kRemoveLabelTo = {99, 64};

class ScaleTest : public WindowTest {
protected:
	void SetUp() override
	{
		WindowTest::SetUp();
		if (!IsSkipped() && !HasFatalFailure())
			set_resources("");
	}

	void TearDown() override
	{
		if (!IsSkipped())
			set_resources("");
	}

	static void SetDpi(int dpi)
	{
		set_resources("Xft.foo:\tbar\nXft.dpi:\t" + std::to_string(dpi) + "\n");
	}

	// The program's window at 96 dpi times `scale`; kNoWindow when none shows.
	WindowId OpenAtScale(int scale, std::unique_ptr<Program>* program)
	{
		SetDpi(96 * scale);
		*program = StartWindow();
		return MainWindow();
	}

	// The main window's place and the ink of a label, at `scale`.
	struct Look {
		Geometry placed;
		InkBox label;
	};

	Look LookAt(WindowId window, int scale)
	{
		Look look{geometry(window), {}};
		// Drawn once the window is shown; polled until the label has ink.
		wait_until([&] {
			Image shot;
			if (!capture(window, &shot))
				return false;
			look.label = ink_in(shot, kRemoveLabelFrom.x * scale, kRemoveLabelFrom.y * scale,
				kRemoveLabelTo.x * scale, kRemoveLabelTo.y * scale);
			return !look.label.Empty();
		});
		return look;
	}
};

// Whether `large` is about twice `small`, as fonts scaled by their sizes are.
bool about_twice(int small, int large)
{
	return small > 0 && large >= small * 17 / 10 && large <= small * 23 / 10;
}

TEST_F(ScaleTest, AtTwiceTheDpiTheWindowIsTwiceAsLargeAndSavesItsCornerInUnits)
{
	Look looks[2];
	for (int scale : {1, 2}) {
		SCOPED_TRACE(scale);
		std::unique_ptr<Program> program;
		WindowId window = OpenAtScale(scale, &program);
		ASSERT_NE(window, kNoWindow);
		looks[scale - 1] = LookAt(window, scale);
		EXPECT_EQ(Close(window, program.get()), 0);
		EXPECT_EQ(ReadFile(SettingsPath()), settings_bytes(BPoint(300, 200), 0));
		unlink(SettingsPath().c_str());
	}
	const Geometry& small = looks[0].placed;
	const Geometry& large = looks[1].placed;
	EXPECT_EQ(small.x, 300);
	EXPECT_EQ(small.y, 200);
	EXPECT_EQ(small.width, 246);
	EXPECT_EQ(small.height, 91);
	EXPECT_EQ(large.x, 2 * small.x);
	EXPECT_EQ(large.y, 2 * small.y);
	EXPECT_EQ(large.width, 2 * small.width);
	EXPECT_EQ(large.height, 2 * small.height);
	// The fonts are twice as large: so is the label's ink.
	EXPECT_TRUE(about_twice(looks[0].label.Height(), looks[1].label.Height()))
		<< looks[0].label.Height() << " then " << looks[1].label.Height();
	EXPECT_TRUE(about_twice(looks[0].label.Width(), looks[1].label.Width()))
		<< looks[0].label.Width() << " then " << looks[1].label.Width();
}

TEST_F(ScaleTest, ASavedCornerIsTheSamePlaceAndAMoveIsSavedInUnits)
{
	SetDpi(192);
	SaveSettings(BPoint(10, 20), 0);
	auto program = StartWindow();
	WindowId window = MainWindow();
	ASSERT_NE(window, kNoWindow);
	Geometry placed = geometry(window);
	EXPECT_EQ(placed.x, 20);
	EXPECT_EQ(placed.y, 40);

	ASSERT_EQ(run({"xdotool", "windowmove", "--sync", std::to_string(window), "400", "300"}), 0);
	ASSERT_TRUE(wait_until([&] { return geometry(window).x != placed.x; }));
	Geometry moved = geometry(window);
	ASSERT_EQ(click(moved, kStyleRadios[2], 2), 0);
	EXPECT_TRUE(SettingsBecome(BPoint(moved.x / 2.0f, moved.y / 2.0f), 2));
	EXPECT_EQ(Close(window, program.get()), 0);
}

TEST_F(ScaleTest, GdkScaleScalesAsWell)
{
	auto program = StartWindow({"GDK_SCALE=2"});
	WindowId window = MainWindow();
	ASSERT_NE(window, kNoWindow);
	Geometry placed = geometry(window);
	EXPECT_EQ(placed.x, 600);
	EXPECT_EQ(placed.y, 400);
	EXPECT_EQ(placed.width, 492);
	EXPECT_EQ(placed.height, 182);
	EXPECT_EQ(Close(window, program.get()), 0);
}

TEST_F(ScaleTest, TheAboutAlertIsTwiceAsLarge)
{
	Geometry alerts[2];
	for (int scale : {1, 2}) {
		SCOPED_TRACE(scale);
		std::unique_ptr<Program> program;
		WindowId window = OpenAtScale(scale, &program);
		ASSERT_NE(window, kNoWindow);
		ASSERT_EQ(click(geometry(window), kAboutButton, scale), 0);
		WindowId alert = Alert(window);
		ASSERT_NE(alert, kNoWindow);
		alerts[scale - 1] = geometry(alert);
		ASSERT_TRUE(focus(alert));
		ASSERT_EQ(press({"Return"}), 0);
		ASSERT_TRUE(wait_until([] { return viewable_windows("Tailwright").size() == 1; }));
		EXPECT_EQ(Close(window, program.get()), 0);
	}
	EXPECT_TRUE(about_twice(alerts[0].width, alerts[1].width))
		<< alerts[0].width << " then " << alerts[1].width;
	EXPECT_TRUE(about_twice(alerts[0].height, alerts[1].height))
		<< alerts[0].height << " then " << alerts[1].height;
}

TEST_F(ScaleTest, AddonAskMenuIsTwiceAsLargeAtThePointer)
{
	SaveStyle(3);
	Geometry menus[2];
	for (int scale : {1, 2}) {
		SCOPED_TRACE(scale);
		SetDpi(96 * scale);
		WriteFile(fFiles / "holiday.jpg", PngBytes());
		ASSERT_EQ(run({"xdotool", "mousemove", "600", "500"}), 0);
		auto host = Start({TEST_HELPER_DIR "/addon-host", kAddon, fFiles / "holiday.jpg"});
		WindowId popup = wait_for_popup();
		ASSERT_NE(popup, kNoWindow);
		menus[scale - 1] = geometry(popup);
		EXPECT_EQ(menus[scale - 1].x, 600);
		EXPECT_EQ(menus[scale - 1].y, 500);
		ASSERT_EQ(run({"xdotool", "key", "Escape"}), 0);
		EXPECT_EQ(host->ExitStatus(), 0);
		EXPECT_EQ(fFiles.Names(), std::vector<std::string>{"holiday.jpg"});
	}
	EXPECT_TRUE(about_twice(menus[0].width, menus[1].width))
		<< menus[0].width << " then " << menus[1].width;
	EXPECT_TRUE(about_twice(menus[0].height, menus[1].height))
		<< menus[0].height << " then " << menus[1].height;
}

}  // namespace
