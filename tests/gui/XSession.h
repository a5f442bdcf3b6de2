// XSession: a private X server (Xvfb, on a free display number) with a real
// window manager (openbox) for the tests of windows, and what the tests need
// to look at windows from outside: the X server's own view of them, and
// xdotool to act as the user. DISPLAY points at the server once it is up.
// Both processes end with the test process.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace xsession {

using namespace std::chrono_literals;

// How long any wait of a test may take before it fails.
constexpr auto kWatchdog = 10s;
// The server's one screen, in pixels.
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;

bool xvfb_installed();
// Starts the server and the window manager once per process; false (with
// the reason) when that fails.
bool start(std::string* error);

// An X window id; kNoWindow for none. The header keeps Xlib's macros out of
// the tests.
using WindowId = unsigned long;
constexpr WindowId kNoWindow = 0;

// A daemon of the test's, found on PATH: it ends with the test process,
// however that ends, and keeps only `keptFd` of the test's descriptors; its
// output goes to `outputFd` where one is given, else nowhere.
pid_t spawn_daemon(const std::vector<std::string>& argv, int keptFd = -1, int outputFd = -1);
// Ends a daemon (SIGTERM) and waits for it; *pid is -1 afterwards.
void stop_daemon(pid_t* pid);
// One line a daemon writes on the descriptor, without its line break;
// empty when none comes within the watchdog's time.
std::string read_line(int fd);

// Polls until `done` holds or the watchdog expires.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = kWatchdog);
// Runs a program (found on PATH) to its end, under the watchdog; its exit
// status, or -1.
int run(const std::vector<std::string>& argv);

// The client window whose WM_NAME is `title`, or kNoWindow.
WindowId find_window(const char* title);
bool is_viewable(WindowId window);
// The content area on the screen: where (0, 0) of the window lies, and its size.
bool content_geometry(WindowId window, int* x, int* y, int* width, int* height);
// A mapped override-redirect window (a pop-up menu), or kNoWindow.
WindowId find_popup();
// Whether the window has the keyboard focus.
bool has_focus(WindowId window);
// Sends what the close box sends.
void request_close(WindowId window);

// Sets the X resource database that programs started from now on read
// (RESOURCE_MANAGER, as xrdb does), "Xft.dpi:\t192\n" say; empty removes it.
void set_resources(const std::string& text);

// What a window shows, one 0xRRGGBB value a pixel, row by row.
struct Image {
	int width = 0;
	int height = 0;
	std::vector<unsigned long> pixels;

	unsigned long At(int x, int y) const { return pixels[y * width + x]; }
};

// The window's content as the X server has it now; false when it is gone.
bool capture(WindowId window, Image* image);

// The smallest box around the dark pixels (text, marks) within a part of an
// image, edges included; empty when there are none.
struct InkBox {
	int left = 0;
	int top = 0;
	int right = -1;
	int bottom = -1;

	bool Empty() const { return right < left; }
	int Width() const { return right - left + 1; }
	int Height() const { return bottom - top + 1; }
};

InkBox ink_in(const Image& image, int left, int top, int right, int bottom);

}  // namespace xsession
