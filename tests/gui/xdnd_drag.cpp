// xdnd-drag: drags files onto a window of another process, by the XDND
// protocol, as a file manager does.
//
//     xdnd-drag X Y FILE...
//
// The window under the screen point (X, Y) that speaks XDND gets the drag;
// the source offers the files as text/uri-list among three text types, the
// list being named in XdndTypeList only, as with most file managers. The
// pointer is moved to the point first. Exit status 0 when the target took
// the drop and finished it, 1 when it refused or did not answer in time, 2
// for a usage error.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr long kVersion = 5;
constexpr auto kTimeout = std::chrono::seconds(10);

struct Atoms {
	Atom aware, enter, position, status, leave, drop, finished, selection, typeList, copy;
	Atom uriList, utf8String, textPlain;
};

Atoms intern_atoms(Display* display)
{
	auto atom = [display](const char* name) { return XInternAtom(display, name, False); };
	return {atom("XdndAware"), atom("XdndEnter"), atom("XdndPosition"), atom("XdndStatus"),
		atom("XdndLeave"), atom("XdndDrop"), atom("XdndFinished"), atom("XdndSelection"),
		atom("XdndTypeList"), atom("XdndActionCopy"), atom("text/uri-list"),
		atom("UTF8_STRING"), atom("text/plain")};
}

std::string file_uri(const std::string& path)
{
	static const char kHex[] = "0123456789ABCDEF";
	std::string uri = "file://";
	for (unsigned char c : path) {
		if (isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
			uri.push_back(static_cast<char>(c));
		} else {
			uri.push_back('%');
			uri.push_back(kHex[c >> 4]);
			uri.push_back(kHex[c & 15]);
		}
	}
	return uri;
}

// The XDND version a window speaks, or 0.
long aware_version(Display* display, Window window, Atom aware)
{
	Atom type;
	int format;
	unsigned long count, remaining;
	unsigned char* data = nullptr;
	long version = 0;
	if (XGetWindowProperty(display, window, aware, 0, 1, False, AnyPropertyType, &type,
			&format, &count, &remaining, &data) == Success && count == 1 && format == 32)
		version = *reinterpret_cast<long*>(data);
	if (data != nullptr)
		XFree(data);
	return version;
}

// The deepest-first search a source does: from the root down through the
// windows under the point, to the first that speaks XDND.
Window find_target(Display* display, int x, int y, Atom aware, long* version)
{
	Window root = DefaultRootWindow(display);
	Window window = root;
	while (true) {
		int localX, localY;
		Window child = None;
		if (!XTranslateCoordinates(display, root, window, x, y, &localX, &localY, &child)
			|| child == None)
			return None;
		*version = aware_version(display, child, aware);
		if (*version > 0)
			return child;
		window = child;
	}
}

void send(Display* display, Window target, Atom type, const long (&data)[5])
{
	XEvent event = {};
	event.xclient.type = ClientMessage;
	event.xclient.window = target;
	event.xclient.message_type = type;
	event.xclient.format = 32;
	for (int i = 0; i < 5; i++)
		event.xclient.data.l[i] = data[i];
	XSendEvent(display, target, False, NoEventMask, &event);
	XFlush(display);
}

void answer_request(Display* display, const XSelectionRequestEvent& request, const Atoms& atoms,
	const std::string& list)
{
	XEvent reply = {};
	reply.xselection.type = SelectionNotify;
	reply.xselection.requestor = request.requestor;
	reply.xselection.selection = request.selection;
	reply.xselection.target = request.target;
	reply.xselection.time = request.time;
	reply.xselection.property = None;
	if (request.selection == atoms.selection && request.target == atoms.uriList) {
		XChangeProperty(display, request.requestor, request.property, atoms.uriList, 8,
			PropModeReplace, reinterpret_cast<const unsigned char*>(list.data()),
			static_cast<int>(list.size()));
		reply.xselection.property = request.property;
	}
	XSendEvent(display, request.requestor, False, NoEventMask, &reply);
	XFlush(display);
}

// Waits for a client message of `type` to the source, answering selection
// requests meanwhile; false on timeout.
bool wait_for(Display* display, Atom type, const Atoms& atoms, const std::string& list,
	XClientMessageEvent* message)
{
	auto deadline = std::chrono::steady_clock::now() + kTimeout;
	while (std::chrono::steady_clock::now() < deadline) {
		if (XPending(display) == 0) {
			pollfd wait = {ConnectionNumber(display), POLLIN, 0};
			poll(&wait, 1, 50);
			continue;
		}
		XEvent event;
		XNextEvent(display, &event);
		if (event.type == SelectionRequest)
			answer_request(display, event.xselectionrequest, atoms, list);
		else if (event.type == ClientMessage && event.xclient.message_type == type) {
			*message = event.xclient;
			return true;
		}
	}
	return false;
}

}  // namespace

int main(int argc, char** argv)
{
	if (argc < 4) {
		fprintf(stderr, "usage: xdnd-drag X Y FILE...\n");
		return 2;
	}
	const int x = atoi(argv[1]);
	const int y = atoi(argv[2]);
	std::string list;
	for (int i = 3; i < argc; i++)
		list += file_uri(argv[i]) + "\r\n";

	Display* display = XOpenDisplay(nullptr);
	if (display == nullptr) {
		fprintf(stderr, "xdnd-drag: no display\n");
		return 1;
	}
	const Atoms atoms = intern_atoms(display);
	Window source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
	const Atom types[] = {atoms.utf8String, atoms.textPlain, XA_STRING, atoms.uriList};
	XChangeProperty(display, source, atoms.typeList, XA_ATOM, 32, PropModeReplace,
		reinterpret_cast<const unsigned char*>(types), 4);
	XSetSelectionOwner(display, atoms.selection, source, CurrentTime);
	XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, x, y);

	long targetVersion = 0;
	Window target = find_target(display, x, y, atoms.aware, &targetVersion);
	if (target == None) {
		fprintf(stderr, "xdnd-drag: no XDND window at %d,%d\n", x, y);
		return 1;
	}
	const long version = std::min(kVersion, targetVersion);
	const long self = static_cast<long>(source);
	send(display, target, atoms.enter, {self, (version << 24) | 1, static_cast<long>(types[0]),
		static_cast<long>(types[1]), static_cast<long>(types[2])});
	send(display, target, atoms.position, {self, 0, (x << 16) | y, CurrentTime,
		static_cast<long>(atoms.copy)});
	XClientMessageEvent reply;
	if (!wait_for(display, atoms.status, atoms, list, &reply) || (reply.data.l[1] & 1) == 0) {
		send(display, target, atoms.leave, {self, 0, 0, 0, 0});
		fprintf(stderr, "xdnd-drag: the target refused the drag\n");
		return 1;
	}
	send(display, target, atoms.drop, {self, 0, CurrentTime, 0, 0});
	// Only from version 5 on does the target say whether it took the drop.
	if (!wait_for(display, atoms.finished, atoms, list, &reply)
		|| (version >= 5 && (reply.data.l[1] & 1) == 0)) {
		fprintf(stderr, "xdnd-drag: the drop was not finished\n");
		return 1;
	}
	XCloseDisplay(display);
	return 0;
}
