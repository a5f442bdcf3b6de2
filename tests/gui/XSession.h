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

}  // namespace xsession
