// The server is started with -displayfd, so it picks a display number that
// is free and tells it; with -terminate it goes away when its last client
// does, so a test process that dies leaves nothing behind.

#include "XSession.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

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

pid_t spawn(const std::vector<std::string>& argv, const posix_spawn_file_actions_t* actions)
{
	std::vector<char*> args;
	for (const std::string& arg : argv)
		args.push_back(const_cast<char*>(arg.c_str()));
	args.push_back(nullptr);
	pid_t pid;
	if (posix_spawnp(&pid, args[0], actions, nullptr, args.data(), environ) != 0)
		return -1;
	return pid;
}

void stop(pid_t* pid)
{
	if (*pid <= 0)
		return;
	kill(*pid, SIGTERM);
	waitpid(*pid, nullptr, 0);
	*pid = -1;
}

// After the display thread of the interface kit has let go of the server.
void stop_all()
{
	stop(&gWindowManager);
	stop(&gServer);
}

std::string read_display_number(int fd)
{
	std::string number;
	auto deadline = std::chrono::steady_clock::now() + kWatchdog;
	while (std::chrono::steady_clock::now() < deadline) {
		pollfd wait = {fd, POLLIN, 0};
		if (poll(&wait, 1, 100) <= 0)
			continue;
		char c;
		if (read(fd, &c, 1) != 1)
			break;
		if (c == '\n')
			return number;
		number.push_back(c);
	}
	return std::string();
}

bool start_server(std::string* error)
{
	int fds[2];
	if (pipe(fds) != 0) {
		*error = "pipe";
		return false;
	}
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addclose(&actions, fds[0]);
	gServer = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
		"1280x1024x24", "-nolisten", "tcp", "-terminate"}, &actions);
	posix_spawn_file_actions_destroy(&actions);
	close(fds[1]);
	std::string number = gServer > 0 ? read_display_number(fds[0]) : std::string();
	close(fds[0]);
	if (number.empty()) {
		*error = "Xvfb did not start";
		return false;
	}
	setenv("DISPLAY", (":" + number).c_str(), 1);
	gDisplay = XOpenDisplay(nullptr);
	if (gDisplay == nullptr) {
		*error = "no connection to Xvfb";
		return false;
	}
	return true;
}

bool window_manager_ready()
{
	Atom check = XInternAtom(gDisplay, "_NET_SUPPORTING_WM_CHECK", False);
	Atom type;
	int format;
	unsigned long count, remaining;
	unsigned char* data = nullptr;
	bool ready = XGetWindowProperty(gDisplay, DefaultRootWindow(gDisplay), check, 0, 1, False,
		XA_WINDOW, &type, &format, &count, &remaining, &data) == Success && count == 1;
	if (data != nullptr)
		XFree(data);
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

bool xvfb_installed()
{
	return on_path("Xvfb");
}

bool start(std::string* error)
{
	static bool started = false;
	static std::string failure;
	if (started || !failure.empty()) {
		*error = failure;
		return started;
	}
	std::atexit(stop_all);
	if (!start_server(&failure)) {
		*error = failure;
		return false;
	}
	gWindowManager = spawn({"openbox", "--sm-disable"}, nullptr);
	if (gWindowManager <= 0 || !wait_until(window_manager_ready)) {
		failure = "openbox did not start";
		*error = failure;
		return false;
	}
	started = true;
	return true;
}

Display* display()
{
	return gDisplay;
}

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
	auto deadline = std::chrono::steady_clock::now() + timeout;
	while (!done()) {
		if (std::chrono::steady_clock::now() >= deadline)
			return false;
		std::this_thread::sleep_for(10ms);
	}
	return true;
}

int run(const std::vector<std::string>& argv)
{
	pid_t pid = spawn(argv, nullptr);
	if (pid <= 0)
		return -1;
	int status = 0;
	bool ended = wait_until([&] { return waitpid(pid, &status, WNOHANG) == pid; });
	if (!ended) {
		kill(pid, SIGKILL);
		waitpid(pid, &status, 0);
		return -1;
	}
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Window find_window(const char* title)
{
	XSync(gDisplay, False);
	return search(DefaultRootWindow(gDisplay), [title](Window window) {
		return name_is(window, title);
	});
}

bool is_viewable(Window window)
{
	XWindowAttributes attributes;
	return XGetWindowAttributes(gDisplay, window, &attributes) != 0
		&& attributes.map_state == IsViewable;
}

bool content_geometry(Window window, int* x, int* y, int* width, int* height)
{
	XWindowAttributes attributes;
	Window child;
	if (XGetWindowAttributes(gDisplay, window, &attributes) == 0
		|| !XTranslateCoordinates(gDisplay, window, attributes.root, 0, 0, x, y, &child))
		return false;
	*width = attributes.width;
	*height = attributes.height;
	return true;
}

Window find_popup()
{
	XSync(gDisplay, False);
	Window root, parent, *children = nullptr;
	unsigned int count = 0;
	if (!XQueryTree(gDisplay, DefaultRootWindow(gDisplay), &root, &parent, &children, &count))
		return None;
	Window found = None;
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

void request_close(Window window)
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

}  // namespace xsession
