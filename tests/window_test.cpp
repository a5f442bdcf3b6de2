// The program's window end to end: the real Tailwright on a private Xvfb with
// openbox (gui/XSession), used as a user would, through xdotool clicks and
// real drags from another process (xdnd-drag). Each test gives the program
// a settings directory and a runtime directory of its own, and looks at the
// settings file, the files and the process from outside. Without Xvfb the
// tests skip.

#include "TestFiles.h"
#include "gui/XSession.h"
#include "gui/XSessionTest.h"

#include <DataIO.h>
#include <File.h>
#include <Message.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <thread>

// Last: Xlib's macros would break the headers above.
#include <X11/Xlib.h>

using namespace testing_files;
using namespace xsession;

namespace {

const std::string kProgram = TEST_BIN_DIR "/Tailwright";
const std::string kNoType = "file.GetAttrInfo(BEOS:TYPE)B_ENTRY_NOT_FOUND \n";

// Where the controls lie in the content area: a point inside the button of
// each style, the About button and the dropzone box.
struct Spot {
	int x, y;
};
const Spot kStyleRadios[] = {{20, 15}, {20, 35}, {20, 55}, {20, 75}};
const Spot kAboutButton = {117, 72};
const Spot kDropzone = {195, 45};

// A program that runs while the test acts on it; killed at the end if it is
// still running, and when the test process dies.
class Program {
public:
	Program(std::vector<std::string> argv, const std::vector<std::string>& environment,
		const std::string& output)
		:
		fOutput(output)
	{
		std::vector<std::string> variables = changed_environment(environment);
		std::vector<char*> args = pointers(argv);
		std::vector<char*> envp = pointers(variables);
		pid_t parent = getpid();
		fPid = fork();
		if (fPid == 0) {
			prctl(PR_SET_PDEATHSIG, SIGKILL);
			if (getppid() != parent)
				_exit(127);
			int input = open("/dev/null", O_RDONLY);
			int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
			dup2(input, STDIN_FILENO);
			dup2(out, STDOUT_FILENO);
			execve(args[0], args.data(), envp.data());
			_exit(127);
		}
	}

	~Program()
	{
		if (fPid > 0 && !fEnded) {
			kill(fPid, SIGKILL);
			waitpid(fPid, nullptr, 0);
		}
	}

	bool Running()
	{
		if (!fEnded && waitpid(fPid, &fStatus, WNOHANG) == fPid)
			fEnded = true;
		return !fEnded;
	}

	// The exit status once the program has ended by itself, under the
	// watchdog; -1 when it did not, or was killed.
	int ExitStatus()
	{
		if (!wait_until([this] { return !Running(); }))
			return -1;
		return WIFEXITED(fStatus) ? WEXITSTATUS(fStatus) : -1;
	}

	// What it printed on standard output; complete once it has ended.
	std::string Out() const { return ReadFile(fOutput); }

private:
	pid_t fPid = -1;
	int fStatus = 0;
	bool fEnded = false;
	std::string fOutput;
};

// A connection of the test's own, to list the windows of one title (the
// About alert shares the main window's).
Display* display()
{
	static Display* connection = XOpenDisplay(nullptr);
	return connection;
}

void collect_titled(Window window, const char* title, std::vector<WindowId>* found)
{
	char* name = nullptr;
	if (XFetchName(display(), window, &name) != 0 && name != nullptr) {
		if (strcmp(name, title) == 0 && is_viewable(window))
			found->push_back(window);
		XFree(name);
	}
	Window root, parent, *children = nullptr;
	unsigned int count = 0;
	if (!XQueryTree(display(), window, &root, &parent, &children, &count))
		return;
	for (unsigned int i = 0; i < count; i++)
		collect_titled(children[i], title, found);
	if (children != nullptr)
		XFree(children);
}

std::vector<WindowId> viewable_windows(const char* title)
{
	XSync(display(), False);
	std::vector<WindowId> found;
	collect_titled(DefaultRootWindow(display()), title, &found);
	return found;
}

struct Geometry {
	int x, y, width, height;
};

Geometry geometry(WindowId window)
{
	Geometry found = {-1, -1, 0, 0};
	content_geometry(window, &found.x, &found.y, &found.width, &found.height);
	return found;
}

int click(int x, int y)
{
	return run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"});
}

int click(const Geometry& window, Spot spot)
{
	return click(window.x + spot.x, window.y + spot.y);
}

// A real drag from another process onto the dropzone; 0 when it was taken.
// A user's drag holds the pointer grabbed until the drop, so the target
// sees no crossing or motion of the pointer meanwhile; xdnd-drag does not
// grab, so the grab is held here for it.
int drag(const Geometry& window, const std::vector<std::string>& paths)
{
	std::vector<std::string> argv = {TEST_BIN_DIR "/xdnd-drag",
		std::to_string(window.x + kDropzone.x), std::to_string(window.y + kDropzone.y)};
	argv.insert(argv.end(), paths.begin(), paths.end());
	if (XGrabPointer(display(), DefaultRootWindow(display()), False, ButtonReleaseMask,
			GrabModeAsync, GrabModeAsync, None, None, CurrentTime) != GrabSuccess)
		return -1;
	XSync(display(), False);
	int status = run(argv);
	XUngrabPointer(display(), CurrentTime);
	XSync(display(), False);
	return status;
}

WindowId wait_for_popup()
{
	WindowId popup = kNoWindow;
	wait_until([&popup] { return (popup = find_popup()) != kNoWindow; });
	return popup;
}

// The style menu's three items stand in a column; `item` counts from 0.
int choose(WindowId popup, int item)
{
	Geometry menu = geometry(popup);
	return click(menu.x + menu.width / 2, menu.y + menu.height * (2 * item + 1) / 6);
}

// The settings file's bytes as the window writes them: "winloc", then
// "CorrectionStyle", nothing else.
std::string settings_bytes(BPoint corner, int8 style)
{
	BMessage settings;
	settings.AddPoint("winloc", corner);
	settings.AddInt8("CorrectionStyle", style);
	BMallocIO bytes;
	settings.Flatten(&bytes);
	return std::string(static_cast<const char*>(bytes.Buffer()), bytes.BufferLength());
}

class WindowTest : public XSessionTest {
protected:
	void SetUp() override
	{
		XSessionTest::SetUp();
		if (!IsSkipped() && !HasFatalFailure())
			ASSERT_NE(display(), nullptr);
	}

	std::vector<std::string> Environment(std::vector<std::string> more = {}) const
	{
		more.insert(more.begin(), {"WAYLAND_DISPLAY", "XDG_CONFIG_HOME=" + fSettings.Path(),
			"XDG_RUNTIME_DIR=" + fRuntime.Path()});
		return more;
	}

	std::unique_ptr<Program> Start(std::vector<std::string> argv,
		std::vector<std::string> environment = {})
	{
		std::string output = fLogs / ("out" + std::to_string(fStarted++));
		return std::make_unique<Program>(argv, Environment(environment), output);
	}

	std::unique_ptr<Program> StartWindow(std::vector<std::string> environment = {})
	{
		return Start({kProgram}, environment);
	}

	// The one main window, once it is on the screen.
	WindowId MainWindow()
	{
		std::vector<WindowId> windows;
		wait_until([&windows] {
			windows = viewable_windows("Tailwright");
			return windows.size() == 1;
		});
		return windows.size() == 1 ? windows.front() : kNoWindow;
	}

	// The About alert: the other window of that title.
	WindowId Alert(WindowId main)
	{
		WindowId alert = kNoWindow;
		wait_until([&] {
			for (WindowId window : viewable_windows("Tailwright"))
				alert = window != main ? window : alert;
			return alert != kNoWindow;
		});
		return alert;
	}

	std::string SettingsPath() const { return fSettings / "Quenlow.Tailwright"; }

	void SaveSettings(BPoint corner, int8 style)
	{
		BMessage settings;
		settings.AddPoint("winloc", corner);
		settings.AddInt8("CorrectionStyle", style);
		BFile file(SettingsPath().c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
		ASSERT_EQ(settings.Flatten(&file), B_OK);
	}

	void SaveStyle(int8 style) { SaveSettings(BPoint(300, 200), style); }

	bool SettingsBecome(BPoint corner, int8 style)
	{
		return wait_until([&] {
			return Exists(SettingsPath()) && ReadFile(SettingsPath()) == settings_bytes(corner, style);
		});
	}

	// Closes the main window as its close box does; the program's exit status.
	int Close(WindowId window, Program* program)
	{
		request_close(window);
		return program->ExitStatus();
	}

	// Two misnamed files: a PNG image named .jpg and a PDF without extension.
	std::vector<std::string> MisnamedFiles()
	{
		WriteFile(fFiles / "holiday.jpg", PngBytes());
		WriteFile(fFiles / "invoice", PdfBytes());
		return {fFiles / "holiday.jpg", fFiles / "invoice"};
	}

	ScratchDirectory fFiles;
	ScratchDirectory fSettings;
	ScratchDirectory fRuntime;
	ScratchDirectory fLogs;
	int fStarted = 0;
};

using Names = std::vector<std::string>;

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

	ASSERT_EQ(drag(placed, MisnamedFiles()), 0);
	// Nothing may move while the window's thread waits for the alert.
	std::this_thread::sleep_for(500ms);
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
	EXPECT_EQ(menu.x, placed.x + kDropzone.x);
	EXPECT_EQ(menu.y, placed.y + kDropzone.y);
	ASSERT_EQ(run({"xdotool", "key", "Escape"}), 0);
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
	auto host = Start({TEST_HELPER_DIR "/addon-host", kProgram, fFiles / "holiday.jpg"});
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

TEST_F(WindowTest, HomepageOpensTheBrowserWithTheAddress)
{
	const std::string record = fLogs / "browser-arguments";
	const std::string browser = fLogs / "browser";
	WriteFile(browser, "#!/bin/sh\nprintf '%s\\n' \"$@\" > " + record + ".part\nmv "
		+ record + ".part " + record + "\n");
	chmod(browser.c_str(), 0755);
	auto program = StartWindow({"BROWSER=" + browser});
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
			std::string stem = "photo" + std::to_string(drop) + std::to_string(i);
			paths.push_back(fFiles / (stem + ".jpg"));
			WriteFile(paths.back(), PngBytes());
			expected.push_back(stem + ".png");
		}
		ASSERT_EQ(drag(placed, paths), 0);
	}
	request_close(window);
	EXPECT_EQ(program->ExitStatus(), 0);
	EXPECT_EQ(fFiles.Names(), expected) << program->Out();
}

TEST_F(WindowTest, ASecondLaunchOpensNoWindowAndTheCommandLineWorksAlongside)
{
	auto program = StartWindow();
	WindowId window = MainWindow();
	ASSERT_NE(window, kNoWindow);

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
