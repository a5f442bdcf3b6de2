#include "gui/WindowTest.h"

#include <DataIO.h>

#include <cstring>

// Last: Xlib's macros would break the headers above.
#include <X11/Xlib.h>

using namespace testing_files;
using namespace xsession;

namespace window_testing {

namespace {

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

}  // namespace

std::vector<WindowId> viewable_windows(const char* title)
{
	XSync(display(), False);
	std::vector<WindowId> found;
	collect_titled(DefaultRootWindow(display()), title, &found);
	return found;
}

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

int click(const Geometry& window, Spot spot, int scale)
{
	return click(window.x + spot.x * scale, window.y + spot.y * scale);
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


bool connected()
{
	return display() != nullptr;
}

int press(const std::vector<std::string>& keys)
{
	std::vector<std::string> argv = {"xdotool", "key", "--clearmodifiers", "--delay", "50"};
	argv.insert(argv.end(), keys.begin(), keys.end());
	return run(argv);
}

bool focus(WindowId window)
{
	run({"xdotool", "windowactivate", "--sync", std::to_string(window)});
	return wait_until([window] { return has_focus(window); });
}

void WindowTest::SetUp()
{
	XSessionTest::SetUp();
	if (!IsSkipped() && !HasFatalFailure())
		ASSERT_TRUE(connected());
}

std::vector<std::string> WindowTest::Environment(std::vector<std::string> more) const
{
	more.insert(more.begin(), {"WAYLAND_DISPLAY", "XDG_CONFIG_HOME=" + fSettings.Path(),
		"XDG_RUNTIME_DIR=" + fRuntime.Path()});
	return more;
}

std::unique_ptr<Program> WindowTest::Start(std::vector<std::string> argv,
	std::vector<std::string> environment)
{
	std::string output = fLogs / ("out" + std::to_string(fStarted++));
	return std::make_unique<Program>(argv, Environment(environment), output);
}

std::unique_ptr<Program> WindowTest::StartWindow(std::vector<std::string> environment)
{
	return Start({kProgram}, environment);
}

WindowId WindowTest::MainWindow()
{
	std::vector<WindowId> windows;
	wait_until([&windows] {
		windows = viewable_windows("Tailwright");
		return windows.size() == 1;
	});
	return windows.size() == 1 ? windows.front() : kNoWindow;
}

WindowId WindowTest::Alert(WindowId main)
{
	WindowId alert = kNoWindow;
	wait_until([&] {
		for (WindowId window : viewable_windows("Tailwright"))
			alert = window != main ? window : alert;
		return alert != kNoWindow;
	});
	return alert;
}

void WindowTest::SaveSettings(BPoint corner, int8 style)
{
	BMessage settings;
	settings.AddPoint("winloc", corner);
	settings.AddInt8("CorrectionStyle", style);
	BFile file(SettingsPath().c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
	ASSERT_EQ(settings.Flatten(&file), B_OK);
}

bool WindowTest::SettingsBecome(BPoint corner, int8 style)
{
	return wait_until([&] {
		return Exists(SettingsPath()) && ReadFile(SettingsPath()) == settings_bytes(corner, style);
	});
}

int WindowTest::Close(WindowId window, Program* program)
{
	request_close(window);
	return program->ExitStatus();
}

std::vector<std::string> WindowTest::MisnamedFiles()
{
	WriteFile(fFiles / "holiday.jpg", PngBytes());
	WriteFile(fFiles / "invoice", PdfBytes());
	return {fFiles / "holiday.jpg", fFiles / "invoice"};
}

}  // namespace window_testing
