// The program's window end to end: the real Tailwright on a private Xvfb with
// openbox (gui/XSession), used as a user would, through xdotool clicks and
// real drags from another process (xdnd-drag); gui/WindowTest gives each
// test a settings and a runtime directory of its own. Without Xvfb the
// tests skip.

#include "HeldMimeset.h"
#include "gui/WindowTest.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>

using namespace testing_files;
using namespace window_testing;
using namespace xsession;

namespace {

using Names = std::vector<std::string>;

// The drop box, and the count inside it, in the window's units.
constexpr Spot kDropBoxFrom = {150, 5};
constexpr Spot kDropBoxTo = {240, 85};
constexpr Spot kCountFrom = {154, 37};
constexpr Spot kCountTo = {236, 57};

// Whether two pictures of the window show the same drop box.
bool same_drop_box(const Image& one, const Image& other)
{
	for (int y = kDropBoxFrom.y; y <= kDropBoxTo.y; y++) {
		for (int x = kDropBoxFrom.x; x <= kDropBoxTo.x; x++) {
			if (one.At(x, y) != other.At(x, y))
				return false;
		}
	}
	return true;
}

class CountTest : public WindowTest {
protected:
	// The program's window drawn by count_probe, told `count` ("20", "40"),
	// or nothing, away from `main`, once it shows it.
	Image ProbeShows(const std::vector<std::string>& count, WindowId main)
	{
		ScratchDirectory settings;
		WriteFile(settings / "Quenlow.Tailwright", settings_bytes(BPoint(300, 400), 0));
		std::vector<std::string> argv = {COUNT_PROBE_PATH};
		argv.insert(argv.end(), count.begin(), count.end());
		Program probe(argv, {"XDG_CONFIG_HOME=" + settings.Path()}, fLogs / "probe");
		WindowId window = Alert(main);
		Image shot;
		wait_until([&] {
			return capture(window, &shot)
				&& !ink_in(shot, kDropBoxFrom.x, kDropBoxFrom.y, kDropBoxTo.x, kCountFrom.y).Empty()
				&& ink_in(shot, kCountFrom.x, kCountFrom.y, kCountTo.x, kCountTo.y).Empty()
					== count.empty();
		});
		return shot;
	}
};

// A drop of many files, held in the middle by a stand-in for mimeset: the
// drop box shows how many are done, as the window draws it when told so,
// and the window answers meanwhile; once the job has ended the count goes.
TEST_F(CountTest, ALongJobShowsItsCountInTheDropBox)
{
	SaveStyle(0);
	HeldMimeset held(20);
	auto program = StartWindow({held.PathVariable()});
	WindowId window = MainWindow();
	ASSERT_NE(window, kNoWindow);
	Geometry placed = geometry(window);
	Image idle;
	ASSERT_TRUE(wait_until([&] {
		return capture(window, &idle)
			&& !ink_in(idle, kDropBoxFrom.x, kDropBoxFrom.y, kDropBoxTo.x, kDropBoxTo.y).Empty();
	}));
	// Two processes draw the same box alike.
	EXPECT_TRUE(same_drop_box(ProbeShows({}, window), idle));
	const Image counted = ProbeShows({"20", "40"}, window);
	ASSERT_FALSE(same_drop_box(counted, idle));

	std::vector<std::string> files;
	Names renamed;
	for (int i = 10; i < 50; i++) {
		files.push_back(fFiles / ("photo" + std::to_string(i) + ".jpg"));
		WriteFile(files.back(), PngBytes());
		renamed.push_back("photo" + std::to_string(i) + ".png");
	}
	ASSERT_EQ(drag(placed, files), 0);
	ASSERT_TRUE(held.WaitUntilHeld());
	Image shot;
	EXPECT_TRUE(wait_until([&] { return capture(window, &shot) && same_drop_box(shot, counted); }));
	ASSERT_EQ(click(placed, kStyleRadios[2]), 0);
	EXPECT_TRUE(SettingsBecome(BPoint(placed.x, placed.y), 2));

	held.Release();
	EXPECT_TRUE(wait_until([&] { return fFiles.Names() == renamed; }))
		<< ::testing::PrintToString(fFiles.Names());
	EXPECT_TRUE(wait_until([&] { return capture(window, &shot) && same_drop_box(shot, idle); }));
	EXPECT_EQ(Close(window, program.get()), 0);
}

TEST_F(WindowTest, FirstStartOpensAtItsFrameAndClosingSavesTheDefaults)
{
	auto program = StartWindow();
	WindowId window = MainWindow();
	ASSERT_NE(window, kNoWindow);
	Geometry placed = geometry(window);
	EXPECT_EQ(placed.x, 300);
	EXPECT_EQ(placed.y, 200);
	EXPECT_EQ(placed.width, 246);
	EXPECT_EQ(placed.height, 91);
	// Opening writes nothing: the settings file first appears when the window closes, with style 0
	// and the corner (300, 200).
	EXPECT_FALSE(Exists(SettingsPath()));

	EXPECT_EQ(Close(window, program.get()), 0);
	EXPECT_EQ(ReadFile(SettingsPath()), settings_bytes(BPoint(300, 200), 0));
	EXPECT_EQ(program->Out(), "");
}

TEST_F(WindowTest, ChoosingAStyleSavesItAndTheCornerAtOnce)
{
	auto program = StartWindow();
	WindowId window = MainWindow();
	ASSERT_NE(window, kNoWindow);
	ASSERT_EQ(run({"xdotool", "windowmove", "--sync", std::to_string(window), "400", "300"}), 0);
	ASSERT_TRUE(wait_until([&] { return geometry(window).x != 300; }));
	// The place is read back, not taken to be (400, 300), because a window manager may put a
	// window with its frame elsewhere than asked. The saved corner is compared with this reported
	// one.
	Geometry moved = geometry(window);
	EXPECT_FALSE(Exists(SettingsPath())) << "a move alone writes nothing";

	ASSERT_EQ(click(moved, kStyleRadios[2]), 0);
	EXPECT_TRUE(SettingsBecome(BPoint(moved.x, moved.y), 2));
	EXPECT_TRUE(program->Running());
	ASSERT_EQ(click(moved, kStyleRadios[1]), 0);
	EXPECT_TRUE(SettingsBecome(BPoint(moved.x, moved.y), 1));
	EXPECT_EQ(Close(window, program.get()), 0);
	EXPECT_EQ(ReadFile(SettingsPath()), settings_bytes(BPoint(moved.x, moved.y), 1));
}

class SavedStyleTest : public WindowTest, public ::testing::WithParamInterface<int> {
};

// The styles run from 0 to 3, so 7 and -1 name none of them. They must still come back as they
// were: neither loading nor closing may replace an unknown style.
TEST_P(SavedStyleTest, OpensAtTheSavedCornerAndWritesTheStyleBack)
{
	const int8 style = static_cast<int8>(GetParam());
	SaveSettings(BPoint(10, 20), style);
	auto program = StartWindow();
	WindowId window = MainWindow();
	ASSERT_NE(window, kNoWindow);
	Geometry placed = geometry(window);
	EXPECT_EQ(placed.x, 10);
	EXPECT_EQ(placed.y, 20);
	EXPECT_EQ(Close(window, program.get()), 0);
	EXPECT_EQ(ReadFile(SettingsPath()), settings_bytes(BPoint(10, 20), style));
}

INSTANTIATE_TEST_SUITE_P(Styles, SavedStyleTest, ::testing::Values(3, 7, -1),
	[](const ::testing::TestParamInfo<int>& info) {
		return info.param < 0 ? "Minus" + std::to_string(-info.param)
			: std::to_string(info.param);
	});

TEST_F(WindowTest, DroppedFilesAreCorrectedWithTheSavedStyle)
{
	SaveStyle(0);
	auto program = StartWindow();
	WindowId window = MainWindow();
	ASSERT_NE(window, kNoWindow);
	ASSERT_EQ(drag(geometry(window), MisnamedFiles()), 0);
	EXPECT_TRUE(wait_until([&] { return fFiles.Names() == Names{"holiday.png", "invoice.pdf"}; }))
		<< ::testing::PrintToString(fFiles.Names());
	// The program is closed before its output is compared, so both reports, one for each file, are
	// in and none can follow.
	EXPECT_EQ(Close(window, program.get()), 0);
	EXPECT_EQ(program->Out(), kNoType + kNoType);
}

// A fresh account has no ~/.config yet: the style chosen is still the one
// the drop is corrected with.
TEST_F(WindowTest, OnAFreshAccountADropFollowsTheStyleShown)
{
	const std::string config = fSettings / "home/.config";
	auto program = StartWindow({"XDG_CONFIG_HOME=" + config});
	WindowId window = MainWindow();
	ASSERT_NE(window, kNoWindow);
	Geometry placed = geometry(window);
	ASSERT_EQ(click(placed, kStyleRadios[2]), 0);
	// The test waits for the settings file before dragging, so that the drop can't come before the
	// save. Style 2 removes extensions: holiday.jpg becomes holiday, while invoice, which has
	// none, keeps its name but is still reported.
	EXPECT_TRUE(wait_until([&] { return Exists(config + "/Quenlow.Tailwright"); }));
	ASSERT_EQ(drag(placed, MisnamedFiles()), 0);
	EXPECT_TRUE(wait_until([&] { return fFiles.Names() == Names{"holiday", "invoice"}; }))
		<< ::testing::PrintToString(fFiles.Names());
	EXPECT_EQ(Close(window, program.get()), 0);
	EXPECT_EQ(program->Out(), kNoType + kNoType);
}

TEST_F(WindowTest, ADropWhileTheAboutAlertIsOpenIsHandledAfterIt)
{
	SaveStyle(0);
	auto program = StartWindow();
	WindowId window = MainWindow();
	ASSERT_NE(window, kNoWindow);
	Geometry placed = geometry(window);
	ASSERT_EQ(click(placed, kAboutButton), 0);
	WindowId alert = Alert(window);
	ASSERT_NE(alert, kNoWindow);

	// The drag itself must succeed while the alert is open: the drop is accepted and only its work
	// is held back.
	ASSERT_EQ(drag(placed, MisnamedFiles()), 0);
	// Nothing may move while the window's thread waits for the alert.
	std::this_thread::sleep_for(500ms);
	// That nothing happened gives no event to wait for, hence the fixed half second before this
	// look.
	EXPECT_EQ(fFiles.Names(), (Names{"holiday.jpg", "invoice"}));

	// "Godspeed" stands in the alert's right-bottom corner.
	Geometry box = geometry(alert);
	ASSERT_EQ(click(box.x + box.width - 20, box.y + box.height - 20), 0);
	EXPECT_TRUE(wait_until([&] { return fFiles.Names() == Names{"holiday.png", "invoice.pdf"}; }))
		<< ::testing::PrintToString(fFiles.Names());
	EXPECT_EQ(viewable_windows("Tailwright"), std::vector<WindowId>{window});
	EXPECT_EQ(Close(window, program.get()), 0);
}

TEST_F(WindowTest, AskPopsTheMenuAtThePointerAndFollowsTheChoice)
{
	SaveStyle(3);
	auto program = StartWindow();
	WindowId window = MainWindow();
	ASSERT_NE(window, kNoWindow);
	Geometry placed = geometry(window);
	const std::vector<std::string> files = {fFiles / "holiday.jpg"};
	WriteFile(files[0], PngBytes());

	// Closed without a choice: nothing changes and nothing is said.
	ASSERT_EQ(drag(placed, files), 0);
	WindowId popup = wait_for_popup();
	ASSERT_NE(popup, kNoWindow);
	Geometry menu = geometry(popup);
	// The menu's corner must be the point of the drop in screen coordinates: the window's corner
	// plus the drop zone's offset within it.
	EXPECT_EQ(menu.x, placed.x + kDropzone.x);
	EXPECT_EQ(menu.y, placed.y + kDropzone.y);
	ASSERT_EQ(run({"xdotool", "key", "Escape"}), 0);
	// The first menu must be gone before the second drag, or wait_for_popup could find it again
	// and the choice would go to a closing menu.
	ASSERT_TRUE(wait_until([] { return find_popup() == kNoWindow; }));

	// The next job asks again; "Remove" takes the extension off.
	ASSERT_EQ(drag(placed, files), 0);
	popup = wait_for_popup();
	ASSERT_NE(popup, kNoWindow);
	ASSERT_EQ(choose(popup, 2), 0);
	EXPECT_TRUE(wait_until([&] { return fFiles.Names() == Names{"holiday"}; }))
		<< ::testing::PrintToString(fFiles.Names());
	EXPECT_EQ(Close(window, program.get()), 0);
	// Only the removal read the file's type.
	EXPECT_EQ(program->Out(), kNoType);
}

// One choice in the menu and its full result: `item` is the index given to choose(), `after` the
// whole list of names in the directory and `out` everything printed.
struct AddonCase {
	const char* name;
	int item;  // -1: Escape
	Names after;
	std::string out;
};

class AddonAskTest : public WindowTest, public ::testing::WithParamInterface<AddonCase> {
};

TEST_P(AddonAskTest, TheAddonAsksAtThePointer)
{
	SaveStyle(3);
	WriteFile(fFiles / "holiday.jpg", PngBytes());
	ASSERT_EQ(run({"xdotool", "mousemove", "600", "500"}), 0);
	auto host = Start({TEST_HELPER_DIR "/addon-host", kAddon, fFiles / "holiday.jpg"});
	WindowId popup = wait_for_popup();
	ASSERT_NE(popup, kNoWindow);
	Geometry menu = geometry(popup);
	EXPECT_EQ(menu.x, 600);
	EXPECT_EQ(menu.y, 500);
	if (GetParam().item < 0)
		ASSERT_EQ(run({"xdotool", "key", "Escape"}), 0);
	else
		ASSERT_EQ(choose(popup, GetParam().item), 0);
	EXPECT_EQ(host->ExitStatus(), 0);
	EXPECT_EQ(fFiles.Names(), GetParam().after);
	EXPECT_EQ(host->Out(), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Choices, AddonAskTest, ::testing::Values(
	AddonCase{"CorrectOrAdd", 0, {"holiday.png"}, kNoType},
	AddonCase{"Escape", -1, {"holiday.jpg"}, ""}),
	[](const ::testing::TestParamInfo<AddonCase>& info) { return info.param.name; });

// A web browser that writes the arguments it is given, one a line, to
// `record`, which appears whole; the setting that makes it the desktop's.
std::string StandInBrowser(const std::string& record)
{
	const std::string browser = record + ".browser";
	WriteFile(browser, "#!/bin/sh\nprintf '%s\\n' \"$@\" > " + record + ".part\nmv "
		+ record + ".part " + record + "\n");
	chmod(browser.c_str(), 0755);
	return "BROWSER=" + browser;
}

TEST_F(WindowTest, HomepageOpensTheBrowserWithTheAddress)
{
	const std::string record = fLogs / "browser-arguments";
	auto program = StartWindow({StandInBrowser(record)});
	WindowId window = MainWindow();
	ASSERT_NE(window, kNoWindow);
	ASSERT_EQ(click(geometry(window), kAboutButton), 0);
	WindowId alert = Alert(window);
	ASSERT_NE(alert, kNoWindow);

	// "Homepage" is the first button: Tab moves to it from the last.
	ASSERT_EQ(run({"xdotool", "windowactivate", "--sync", std::to_string(alert)}), 0);
	ASSERT_TRUE(wait_until([alert] { return has_focus(alert); }));
	ASSERT_EQ(run({"xdotool", "key", "Tab", "space"}), 0);
	EXPECT_TRUE(wait_until([&] { return Exists(record); }));
	EXPECT_EQ(ReadFile(record), std::string(HOMEPAGE_URL) + "\n");
	EXPECT_TRUE(wait_until([&] { return viewable_windows("Tailwright").size() == 1; }));
	EXPECT_EQ(Close(window, program.get()), 0);
}

struct AlertKeysCase {
	const char* name;
	std::vector<std::string> keys;
	bool opensBrowser;
};

void PrintTo(const AlertKeysCase& keysCase, std::ostream* out)
{
	*out << keysCase.name;
}

class AlertKeysTest : public WindowTest, public ::testing::WithParamInterface<AlertKeysCase> {
};

// As a user meets the alert: it takes the focus as it opens, and the keys
// go to it with nothing done to the window first.
TEST_P(AlertKeysTest, TheAlertOpenedFromTheWindowTakesItsKeys)
{
	const std::string record = fLogs / "browser-arguments";
	auto program = StartWindow({StandInBrowser(record)});
	WindowId window = MainWindow();
	ASSERT_NE(window, kNoWindow);
	ASSERT_EQ(click(geometry(window), kAboutButton), 0);
	WindowId alert = Alert(window);
	ASSERT_NE(alert, kNoWindow);
	ASSERT_TRUE(wait_until([alert] { return has_focus(alert); }));
	std::vector<std::string> command = {"xdotool", "key"};
	command.insert(command.end(), GetParam().keys.begin(), GetParam().keys.end());
	ASSERT_EQ(run(command), 0);
	EXPECT_TRUE(wait_until([&] { return viewable_windows("Tailwright").size() == 1; }));
	if (GetParam().opensBrowser)
		EXPECT_TRUE(wait_until([&] { return Exists(record); }));
	EXPECT_EQ(Exists(record), GetParam().opensBrowser);
	EXPECT_EQ(Close(window, program.get()), 0);
}

// Escape answers as "Godspeed" does, from either button; Tab and Shift+Tab
// go round the two.
INSTANTIATE_TEST_SUITE_P(Keys, AlertKeysTest, ::testing::Values(
	AlertKeysCase{"Escape", {"Escape"}, false},
	AlertKeysCase{"TabThenEscape", {"Tab", "Escape"}, false},
	AlertKeysCase{"TabThenSpace", {"Tab", "space"}, true},
	AlertKeysCase{"TabTwiceThenSpace", {"Tab", "Tab", "space"}, false},
	AlertKeysCase{"ShiftTabThenReturn", {"shift+Tab", "Return"}, true}),
	[](const ::testing::TestParamInfo<AlertKeysCase>& info) { return info.param.name; });

class NoBrowserTest : public WindowTest,
	public ::testing::WithParamInterface<std::vector<std::string>> {
};

TEST_P(NoBrowserTest, HomepageWithoutABrowserLeavesTheWindowWorking)
{
	auto program = StartWindow(GetParam());
	WindowId window = MainWindow();
	ASSERT_NE(window, kNoWindow);
	Geometry placed = geometry(window);
	ASSERT_EQ(click(placed, kAboutButton), 0);
	WindowId alert = Alert(window);
	ASSERT_NE(alert, kNoWindow);
	ASSERT_EQ(run({"xdotool", "windowactivate", "--sync", std::to_string(alert)}), 0);
	ASSERT_TRUE(wait_until([alert] { return has_focus(alert); }));
	ASSERT_EQ(run({"xdotool", "key", "Tab", "space"}), 0);
	// The alert has to close although no browser was opened; the clicks below need the main window
	// back.
	ASSERT_TRUE(wait_until([&] { return viewable_windows("Tailwright").size() == 1; }));

	// The window still answers: a click saves, the close box ends it.
	ASSERT_EQ(click(placed, kStyleRadios[2]), 0);
	EXPECT_TRUE(SettingsBecome(BPoint(placed.x, placed.y), 2));
	EXPECT_EQ(Close(window, program.get()), 0);
}

// A browser that fails, and no xdg-open to start one at all.
INSTANTIATE_TEST_SUITE_P(Ways, NoBrowserTest, ::testing::Values(
	std::vector<std::string>{"BROWSER=false"}, std::vector<std::string>{"PATH=/nonexistent"}),
	[](const ::testing::TestParamInfo<std::vector<std::string>>& info) {
		// The parameters hold characters such as = and /, which a test's name can't, so the index
		// picks the name. The order must follow that of the values above.
		return info.index == 0 ? "BrowserFails" : "NoXdgOpen";
	});

TEST_F(WindowTest, ClosingWaitsForTheQueuedJobs)
{
	SaveStyle(0);
	auto program = StartWindow();
	WindowId window = MainWindow();
	ASSERT_NE(window, kNoWindow);
	Geometry placed = geometry(window);
	Names expected;
	for (int drop = 0; drop < 3; drop++) {
		std::vector<std::string> paths;
		for (int i = 0; i < 10; i++) {
			// The names run from photo00 to photo29, the drop's number first, so `expected` is
			// built in alphabetical order and needs no sort.
			std::string stem = "photo" + std::to_string(drop) + std::to_string(i);
			paths.push_back(fFiles / (stem + ".jpg"));
			WriteFile(paths.back(), PngBytes());
			expected.push_back(stem + ".png");
		}
		ASSERT_EQ(drag(placed, paths), 0);
	}
	// The close is asked for right after the third drag, with no wait for any of the 30 files. The
	// program may end only when all three jobs are done, so a single .jpg left over fails the
	// test.
	request_close(window);
	EXPECT_EQ(program->ExitStatus(), 0);
	EXPECT_EQ(fFiles.Names(), expected) << program->Out();
}

TEST_F(WindowTest, ASecondLaunchOpensNoWindowAndTheCommandLineWorksAlongside)
{
	auto program = StartWindow();
	WindowId window = MainWindow();
	ASSERT_NE(window, kNoWindow);

	// A launch without arguments ends with status 0 and prints nothing while the first program
	// runs. Given a style and a file, as below, the same program does the work itself and prints
	// its own report. Neither may disturb the open window.
	ProgramRun second = RunProgram({kProgram}, Environment(), 10);
	EXPECT_EQ(second.exitStatus, 0);
	EXPECT_EQ(second.out, "");
	EXPECT_EQ(viewable_windows("Tailwright"), std::vector<WindowId>{window});

	WriteFile(fFiles / "holiday.jpg", PngBytes());
	ProgramRun job = RunProgram({kProgram, "style:add", fFiles / "holiday.jpg"}, Environment(), 10);
	EXPECT_EQ(job.exitStatus, 0);
	EXPECT_EQ(job.out, kNoType);
	EXPECT_EQ(fFiles.Names(), Names{"holiday.png"});
	EXPECT_TRUE(program->Running());
	EXPECT_EQ(viewable_windows("Tailwright"), std::vector<WindowId>{window});
	EXPECT_EQ(Close(window, program.get()), 0);
}

}  // namespace
