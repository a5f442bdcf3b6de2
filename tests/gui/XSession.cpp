// The server is started with -displayfd, so it picks a display number that
// is free and tells it. Both servers get SIGTERM when the test process ends,
// however it ends, so nothing is left behind.

#include "XSession.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

// Runs a virtual X server and a window manager for the length of the process, then inspects and
// drives windows over one Xlib connection, gDisplay. The window functions use gDisplay untested,
// so start() must have succeeded before them. start() forks the server, reads its display number
// from a pipe, sets DISPLAY, connects, and maps probe windows until the window manager adopts one.
// Since windows change asynchronously, a single answer is a snapshot, and callers repeat the
// question through wait_until(). The two process ids stay in globals for the exit handler.
extern char** environ;

namespace xsession {

namespace {

Display* gDisplay = nullptr;
pid_t gServer = -1;
pid_t gWindowManager = -1;

bool on_path(const char* program)
{
	const char* path = getenv("PATH");
	std::stringstream directories(path != nullptr ? path : "/usr/bin:/bin");
	std::string directory;
	while (std::getline(directories, directory, ':')) {
		std::string candidate = directory + "/" + program;
		if (access(candidate.c_str(), X_OK) == 0)
			return true;
	}
	return false;
}

// Unlike spawn_server(), this leaves the child the test's own output and sets no death signal, so
// run() has to wait for it or kill it.
pid_t spawn(const std::vector<std::string>& argv)
{
	std::vector<char*> args;
	for (const std::string& arg : argv)
		args.push_back(const_cast<char*>(arg.c_str()));
	args.push_back(nullptr);
	pid_t pid;
	if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
		return -1;
	return pid;
}

// A server for the session: it ends when the test process does, even one
// that crashes, and does not hold the test's output open, since a test
// runner waits for that to close. Its output goes to `outputFd` where given.
pid_t spawn_server(const std::vector<std::string>& argv, int keptFd, int outputFd = -1)
{
	// Built before the fork: in a process with several threads the child must not allocate, as
	// another thread may have held the allocator's lock at that moment.
	std::vector<char*> args;
	for (const std::string& arg : argv)
		args.push_back(const_cast<char*>(arg.c_str()));
	args.push_back(nullptr);
	const pid_t parent = getpid();
	pid_t pid = fork();
	if (pid != 0)
		return pid;
	// The setting survives the exec. Linux ties it to the thread that forked, so that thread has
	// to live as long as the daemon should.
	prctl(PR_SET_PDEATHSIG, SIGTERM);
	// If the parent died before prctl() took effect, no signal will come. The child then has
	// another parent already and gives up by itself.
	if (getppid() != parent)
		_exit(1);
	int null = open("/dev/null", O_RDWR);
	dup2(null, STDIN_FILENO);
	dup2(outputFd >= 0 ? outputFd : null, STDOUT_FILENO);
	dup2(outputFd >= 0 ? outputFd : null, STDERR_FILENO);
	// Runs after the dup2() calls, because it closes outputFd too. The kept descriptor retains its
	// number, which the server was given as text in its arguments; -1 keeps none.
	for (int fd = STDERR_FILENO + 1; fd < 1024; fd++) {
		if (fd != keptFd)
			close(fd);
	}
	execvp(args[0], args.data());
	// Reached when the exec fails. exit() would run the inherited stop_all() here in the child and
	// terminate the parent's server.
	_exit(127);
}

void stop(pid_t* pid)
{
	// Also keeps 0 and -1 away from kill(), which would signal a whole group of processes instead
	// of one.
	if (*pid <= 0)
		return;
	kill(*pid, SIGTERM);
	waitpid(*pid, nullptr, 0);
	*pid = -1;
}

// After the display thread of the interface kit has let go of the server.
void stop_all()
{
	// The window manager goes first, while the server it is connected to still runs.
	stop(&gWindowManager);
	stop(&gServer);
}

// Windows come and go while a test looks at them; a request about one that
// is gone fails, and that is no reason to end the test.
int ignore_error(Display*, XErrorEvent*)
{
	return 0;
}

bool start_server(std::string* error)
{
	int fds[2];
	if (pipe(fds) != 0) {
		*error = "pipe";
		return false;
	}
	gServer = spawn_server({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
		std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24", "-nolisten",
		"tcp"}, fds[1]);
	// With the parent's copy of the write end open, a server that dies early would cause no end of
	// file, and read_line() would wait out the whole watchdog.
	close(fds[1]);
	std::string number = gServer > 0 ? read_line(fds[0]) : std::string();
	close(fds[0]);
	if (number.empty()) {
		*error = "Xvfb did not start";
		return false;
	}
	// A line "7" becomes ":7". It must be set before XOpenDisplay(nullptr), which reads it, and
	// before the window manager is started, which inherits it.
	setenv("DISPLAY", (":" + number).c_str(), 1);
	gDisplay = XOpenDisplay(nullptr);
	if (gDisplay == nullptr) {
		*error = "no connection to Xvfb";
		return false;
	}
	XSetErrorHandler(ignore_error);
	return true;
}

// A window manager that adopts a window puts it into a frame, so its parent is no longer the root.
bool reparented(Window window)
{
	Window root, parent, *children = nullptr;
	unsigned int count = 0;
	if (!XQueryTree(gDisplay, window, &root, &parent, &children, &count))
		return false;
	if (children != nullptr)
		XFree(children);
	return parent != root;
}

// Whether the window manager takes a window in now. One that is mapped while
// openbox still starts is never taken in, so a probe is mapped afresh until
// one is.
bool window_manager_ready()
{
	Window probe = XCreateSimpleWindow(gDisplay, DefaultRootWindow(gDisplay), 0, 0, 10, 10, 0,
		0, 0);
	XMapWindow(gDisplay, probe);
	XSync(gDisplay, False);
	// One probe gets 300 ms; start() repeats the whole function within the 10 s watchdog, which
	// leaves time for about thirty probes.
	bool ready = wait_until([probe] { return reparented(probe); }, 300ms);
	XDestroyWindow(gDisplay, probe);
	XSync(gDisplay, False);
	return ready;
}

bool name_is(Window window, const char* title)
{
	char* name = nullptr;
	bool same = XFetchName(gDisplay, window, &name) != 0 && name != nullptr
		&& strcmp(name, title) == 0;
	if (name != nullptr)
		XFree(name);
	return same;
}

// Tests a window before its children and stops at the first match. A window that vanishes during
// the walk counts as having no match below it.
Window search(Window window, const std::function<bool(Window)>& wanted)
{
	if (wanted(window))
		return window;
	Window root, parent, *children = nullptr;
	unsigned int count = 0;
	if (!XQueryTree(gDisplay, window, &root, &parent, &children, &count))
		return None;
	Window found = None;
	for (unsigned int i = 0; i < count && found == None; i++)
		found = search(children[i], wanted);
	if (children != nullptr)
		XFree(children);
	return found;
}

}  // namespace

pid_t spawn_daemon(const std::vector<std::string>& argv, int keptFd, int outputFd)
{
	return spawn_server(argv, keptFd, outputFd);
}

void stop_daemon(pid_t* pid)
{
	stop(pid);
}

std::string read_line(int fd)
{
	std::string line;
	auto deadline = std::chrono::steady_clock::now() + kWatchdog;
	while (std::chrono::steady_clock::now() < deadline) {
		pollfd wait = {fd, POLLIN, 0};
		if (poll(&wait, 1, 100) <= 0)
			continue;
		char c;
		// Reading single bytes leaves whatever follows the line break for the next call. End of
		// file drops an unfinished line, and the result is empty.
		if (read(fd, &c, 1) != 1)
			break;
		if (c == '\n')
			return line;
		line.push_back(c);
	}
	return std::string();
}

bool xvfb_installed()
{
	return on_path("Xvfb");
}

bool start(std::string* error)
{
	static bool started = false;
	static std::string failure;
	// The first outcome stands for the whole process: after a failure, later calls return the same
	// reason at once instead of waiting again.
	if (started || !failure.empty()) {
		*error = failure;
		return started;
	}
	std::atexit(stop_all);
	if (!start_server(&failure)) {
		*error = failure;
		return false;
	}
	// Its themes are in the machine's data directories, which the tests'
	// MIME database stands in for (tests/CMakeLists.txt).
	gWindowManager = spawn_server({"env", "-u", "XDG_DATA_DIRS", "openbox", "--sm-disable"}, -1);
	if (gWindowManager <= 0 || !wait_until(window_manager_ready)) {
		failure = "openbox did not start";
		*error = failure;
		return false;
	}
	started = true;
	return true;
}

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
	auto deadline = std::chrono::steady_clock::now() + timeout;
	// The condition is tested before the clock, so it runs at least once even with a zero timeout,
	// and once more after the last sleep. A slow condition can overrun the timeout.
	while (!done()) {
		if (std::chrono::steady_clock::now() >= deadline)
			return false;
		std::this_thread::sleep_for(10ms);
	}
	return true;
}

int run(const std::vector<std::string>& argv)
{
	pid_t pid = spawn(argv);
	if (pid <= 0)
		return -1;
	int status = 0;
	bool ended = wait_until([&] { return waitpid(pid, &status, WNOHANG) == pid; });
	if (!ended) {
		// The second waitpid() reaps the killed child, so no zombie is left.
		kill(pid, SIGKILL);
		waitpid(pid, &status, 0);
		return -1;
	}
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

WindowId find_window(const char* title)
{
	XSync(gDisplay, False);
	return search(DefaultRootWindow(gDisplay), [title](Window window) {
		return name_is(window, title);
	});
}

bool is_viewable(WindowId window)
{
	XWindowAttributes attributes;
	return XGetWindowAttributes(gDisplay, window, &attributes) != 0
		&& attributes.map_state == IsViewable;
}

bool content_geometry(WindowId window, int* x, int* y, int* width, int* height)
{
	XWindowAttributes attributes;
	Window child;
	// The window's own x and y are relative to its parent, which may be the window manager's
	// frame; translating (0, 0) to the root gives the screen position.
	if (XGetWindowAttributes(gDisplay, window, &attributes) == 0
		|| !XTranslateCoordinates(gDisplay, window, attributes.root, 0, 0, x, y, &child))
		return false;
	*width = attributes.width;
	*height = attributes.height;
	return true;
}

WindowId find_popup()
{
	XSync(gDisplay, False);
	Window root, parent, *children = nullptr;
	unsigned int count = 0;
	if (!XQueryTree(gDisplay, DefaultRootWindow(gDisplay), &root, &parent, &children, &count))
		return None;
	Window found = None;
	// The root's direct children suffice, since window managers leave override-redirect windows
	// unframed. The size test skips one-pixel helper windows.
	for (unsigned int i = 0; i < count && found == None; i++) {
		XWindowAttributes attributes;
		if (XGetWindowAttributes(gDisplay, children[i], &attributes) != 0
			&& attributes.override_redirect && attributes.map_state == IsViewable
			&& attributes.width > 1 && attributes.height > 1)
			found = children[i];
	}
	if (children != nullptr)
		XFree(children);
	return found;
}

bool has_focus(WindowId window)
{
	Window focus;
	int revert;
	XGetInputFocus(gDisplay, &focus, &revert);
	return focus == window;
}

void request_close(WindowId window)
{
	XEvent event = {};
	event.xclient.type = ClientMessage;
	event.xclient.window = window;
	event.xclient.message_type = XInternAtom(gDisplay, "WM_PROTOCOLS", False);
	event.xclient.format = 32;
	event.xclient.data.l[0] = static_cast<long>(XInternAtom(gDisplay, "WM_DELETE_WINDOW", False));
	event.xclient.data.l[1] = CurrentTime;
	XSendEvent(gDisplay, window, False, NoEventMask, &event);
	XFlush(gDisplay);
}

void set_resources(const std::string& text)
{
	Window root = DefaultRootWindow(gDisplay);
	Atom resources = XInternAtom(gDisplay, "RESOURCE_MANAGER", False);
	if (text.empty()) {
		XDeleteProperty(gDisplay, root, resources);
	} else {
		XChangeProperty(gDisplay, root, resources, XA_STRING, 8, PropModeReplace,
			reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
	}
	XSync(gDisplay, False);
}

bool capture(WindowId window, Image* image)
{
	XWindowAttributes attributes;
	if (XGetWindowAttributes(gDisplay, window, &attributes) == 0)
		return false;
	// The window has to be viewable and wholly on the screen; otherwise the server reports an
	// error, which ignore_error() swallows, and the result is null.
	XImage* shot = XGetImage(gDisplay, window, 0, 0, attributes.width, attributes.height,
		AllPlanes, ZPixmap);
	if (shot == nullptr)
		return false;
	image->width = attributes.width;
	image->height = attributes.height;
	image->pixels.resize(static_cast<size_t>(image->width) * image->height);
	for (int y = 0; y < image->height; y++) {
		for (int x = 0; x < image->width; x++)
			image->pixels[y * image->width + x] = XGetPixel(shot, x, y) & 0xffffff;
	}
	XDestroyImage(shot);
	return true;
}

InkBox ink_in(const Image& image, int left, int top, int right, int bottom)
{
	InkBox box;
	// The box starts inside out, with right and bottom at -1, so the first dark pixel sets all
	// four edges and no dark pixel leaves it Empty().
	box.left = image.width;
	box.top = image.height;
	for (int y = std::max(top, 0); y <= std::min(bottom, image.height - 1); y++) {
		for (int x = std::max(left, 0); x <= std::min(right, image.width - 1); x++) {
			unsigned long pixel = image.At(x, y);
			// The weights add up to 100: grey 0x5f5f5f gives 95 and is ink, 0x606060 gives 96 and
			// is not. Pure red gives 76 and counts as ink.
			int luminance = (30 * ((pixel >> 16) & 0xff) + 59 * ((pixel >> 8) & 0xff)
				+ 11 * (pixel & 0xff)) / 100;
			if (luminance >= 96)
				continue;
			box.left = std::min(box.left, x);
			box.top = std::min(box.top, y);
			box.right = std::max(box.right, x);
			box.bottom = std::max(box.bottom, y);
		}
	}
	return box;
}

}  // namespace xsession
