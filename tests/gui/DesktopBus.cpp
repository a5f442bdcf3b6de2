// The bus daemon prints its address on a pipe (--print-address), so the bus
// needs no fixed name; every daemon is one of XSession's, which end with the
// test process.

#include "DesktopBus.h"

#include "TestFiles.h"
#include "XSession.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

using namespace testing_files;

namespace {

// Runs a private session bus for a test and turns the text log of its monitor into notifications a
// test can inspect. Start must succeed first, because it sets the address that the server, the
// tools and the helper search use. Programs run on the bus, dbus-monitor appends what passes to
// monitor.log, and each query reads that log anew, splits it into messages and parses them. Settle
// belongs between an action and a query, since the log trails the bus. The menu script and the
// test exchange the choice and the offered lines through files in the same directory.
const char* const kService = "org.freedesktop.Notifications";

// Reads until read() gives nothing more, because files in /proc don't report their length up
// front. A process that has gone or may not be read yields an empty string, and NUL separators in
// the content are kept.
std::string ReadProc(pid_t pid, const char* what)
{
	std::string path = "/proc/" + std::to_string(pid) + "/" + what;
	int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return std::string();
	std::string content;
	char buffer[4096];
	ssize_t got;
	while ((got = read(fd, buffer, sizeof(buffer))) > 0)
		content.append(buffer, got);
	close(fd);
	return content;
}

// The value of the `string "..."` that starts at `at`; `at` moves past it.
// A value may span lines: it ends at a quote that ends its line.
bool TakeString(const std::string& text, size_t* at, std::string* value)
{
	size_t start = text.find("string \"", *at);
	if (start == std::string::npos)
		return false;
	start += strlen("string \"");
	size_t end = text.find("\"\n", start);
	// Without a newline after the closing quote, the string is taken to be the last thing in the
	// text, so its final character counts as the quote.
	if (end == std::string::npos)
		end = text.size() - 1;
	value->assign(text, start, end - start);
	*at = end + 1;
	return true;
}

// The hints that follow the actions, at `at`: "resident" and "value".
void TakeHints(const std::string& message, size_t at, DesktopBus::Notification* notification)
{
	// The monitor prints a hint's key on one line and its variant on the next, so this exact line
	// break and padding tie the value to its key.
	const std::string variant = "\n         variant             ";
	notification->resident = message.find("string \"resident\"" + variant + "boolean true", at)
		!= std::string::npos;
	const std::string value = "string \"value\"" + variant + "int32 ";
	size_t progress = message.find(value, at);
	if (progress != std::string::npos)
		notification->progress = atoi(message.c_str() + progress + value.size());
	// Three spaces of indentation mark a top-level argument, while values inside the hints are
	// indented deeper. The last such int32 is therefore expire_timeout, and the 10 skipped
	// characters are the length of the search text.
	size_t expire = message.rfind("\n   int32 ");
	if (expire != std::string::npos && expire > at)
		notification->expireTimeout = strtol(message.c_str() + expire + 10, nullptr, 10);
}

// The arguments of Notify: app_name, replaces_id, app_icon, summary, body,
// actions, hints, expire_timeout.
bool ParseNotify(const std::string& message, DesktopBus::Notification* notification)
{
	size_t time = message.find("time=");
	if (time != std::string::npos)
		notification->time = strtod(message.c_str() + time + 5, nullptr);
	size_t sender = message.find("sender=");
	if (sender != std::string::npos) {
		size_t end = message.find(' ', sender);
		notification->sender = message.substr(sender + 7, end - sender - 7);
	}
	// Argument parsing starts after the header line, which holds only the time, sender and similar
	// fields.
	size_t at = message.find('\n');
	std::string application, icon;
	if (at == std::string::npos || !TakeString(message, &at, &application))
		return false;
	size_t replaces = message.find("uint32 ", at);
	if (replaces == std::string::npos)
		return false;
	notification->replaces = strtoul(message.c_str() + replaces + 7, nullptr, 10);
	at = replaces;
	if (!TakeString(message, &at, &icon) || !TakeString(message, &at, &notification->summary)
		|| !TakeString(message, &at, &notification->body)) {
		return false;
	}
	size_t actions = message.find("array [", at);
	// The array's closing bracket stands at argument level, so the newline and three spaces tell
	// it from a bracket inside an action on the same line.
	size_t actionsEnd = message.find("\n   ]", actions);
	if (actions == std::string::npos || actionsEnd == std::string::npos)
		return false;
	at = actions;
	std::string action;
	// The last action's closing quote is directly followed by the newline at actionsEnd, so `at`
	// then equals actionsEnd and the action is kept. With an empty array, the first string found
	// belongs to the hints, `at` lands past the limit and nothing is added.
	while (TakeString(message, &at, &action) && at <= actionsEnd + 1)
		notification->actions.push_back(action);
	TakeHints(message, actionsEnd, notification);
	return true;
}

// The value of a header's field (" serial=", " destination=").
std::string HeaderField(const std::string& message, const std::string& field)
{
	const size_t header = message.find('\n');
	size_t at = message.find(field);
	if (at == std::string::npos || at > header)
		return std::string();
	at += field.size();
	return message.substr(at, message.find_first_of(" \n", at) - at);
}

// The monitor's messages, each from its header line on. A string's later
// lines are not indented, so a message ends only where the next one's
// header begins.
std::vector<std::string> Messages(const std::string& monitored)
{
	static const char* const kHeaders[] = {"\nmethod call time=", "\nmethod return time=",
		"\nsignal time=", "\nerror time="};
	std::vector<std::string> messages;
	size_t start = 0;
	while (start < monitored.size()) {
		size_t next = std::string::npos;
		// Each pattern starts with a newline, so the header at `start` itself isn't found again.
		// npos is the largest size_t, which lets min() pass over headers that don't occur.
		for (const char* header : kHeaders)
			next = std::min(next, monitored.find(header, start));
		if (next == std::string::npos) {
			messages.push_back(monitored.substr(start));
			break;
		}
		// The newline stays with the message it ends, and the next one starts at the first letter
		// of its header. The comparisons at position 0 in Notifications and CountCalls rely on
		// this.
		messages.push_back(monitored.substr(start, next + 1 - start));
		start = next + 1;
	}
	return messages;
}

}  // namespace

DesktopBus::DesktopBus(const std::string& directory)
	:
	fDirectory(directory)
{
}

DesktopBus::~DesktopBus()
{
	// The notification server and the monitor are clients of the bus, so they are stopped before
	// the daemon.
	xsession::stop_daemon(&fServer);
	xsession::stop_daemon(&fMonitor);
	xsession::stop_daemon(&fDaemon);
}

bool DesktopBus::Start(std::string* error, bool activatable)
{
	std::string services;
	// The service's command only touches a file, so it never takes the name; the file's existence
	// is what Activated() reports.
	if (activatable) {
		mkdir((fDirectory + "/services").c_str(), 0700);
		WriteFile(fDirectory + "/services/notifications.service",
			"[D-BUS Service]\nName=org.freedesktop.Notifications\n"
			"Exec=/usr/bin/touch " + fDirectory + "/activated\n");
		services = "  <servicedir>" + fDirectory + "/services</servicedir>\n";
	}
	// The daemon picks a socket name inside the directory, so the address is known only once it is
	// printed. The policy opens sending, owning names and eavesdropping to every client on this
	// bus.
	WriteFile(fDirectory + "/bus.conf",
		"<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
		" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
		"<busconfig>\n"
		"  <type>session</type>\n"
		"  <listen>unix:dir=" + fDirectory + "</listen>\n"
		"  <auth>EXTERNAL</auth>\n" + services +
		"  <policy context=\"default\">\n"
		"    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
		"    <allow eavesdrop=\"true\"/>\n"
		"    <allow own=\"*\"/>\n"
		"  </policy>\n"
		"</busconfig>\n");
	int fds[2];
	if (pipe(fds) != 0) {
		*error = "pipe";
		return false;
	}
	fDaemon = xsession::spawn_daemon({"dbus-daemon", "--config-file=" + fDirectory + "/bus.conf",
		"--nofork", "--print-address=" + std::to_string(fds[1])}, fds[1]);
	// The parent's copy of the write end must be closed before reading: while it is open, a daemon
	// that dies without printing would not produce an end of file on the pipe.
	close(fds[1]);
	fAddress = fDaemon > 0 ? xsession::read_line(fds[0]) : std::string();
	close(fds[0]);
	if (fAddress.empty()) {
		*error = "dbus-daemon did not start";
		return false;
	}
	int output = open((fDirectory + "/monitor.log").c_str(),
		O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
	fMonitor = xsession::spawn_daemon({"dbus-monitor", "--address", fAddress}, -1, output);
	close(output);
	// A monitor is told it lost its own name once it watches everything.
	if (fMonitor <= 0
		|| !xsession::wait_until([this] { return Monitored().find("NameLost") != std::string::npos; })) {
		*error = "dbus-monitor did not start";
		return false;
	}
	return true;
}

bool DesktopBus::StartNotificationServer(std::string* error)
{
	// The script reads the label from `choice` when the menu opens. With "Undo" the pattern is
	// "^#Undo ", which picks the first line for that label. The label is used as a grep pattern,
	// so special characters in it act as such.
	WriteFile(fDirectory + "/menu.sh",
		"#!/bin/sh\n"
		"# dunst's context menu: the line of the action chosen, as a person picks\n"
		"# it, of what it offers, which is kept.\n"
		"tee \"" + fDirectory + "/offered\" | grep -m1 \"^#$(cat '" + fDirectory + "/choice') \"\n");
	chmod((fDirectory + "/menu.sh").c_str(), 0700);
	std::string rules;
	for (const char* urgency : {"urgency_low", "urgency_normal", "urgency_critical"}) {
		rules += std::string("[") + urgency + "]\n    timeout = " + std::to_string(kServerTimeout)
			+ "\n";
	}
	// Markup in bodies, as dunst reads it by default; its timeouts run also
	// while nobody touches the X server, as nobody does.
	WriteFile(fDirectory + "/dunstrc",
		"[global]\n    dmenu = " + fDirectory + "/menu.sh\n    markup = full\n"
		"    idle_threshold = 0\n" + rules);
	int output = open((fDirectory + "/dunst.log").c_str(),
		O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
	fServer = xsession::spawn_daemon({"env", Variable(), "dunst", "-config",
		fDirectory + "/dunstrc"}, -1, output);
	close(output);
	// Polls the bus itself, since a started process doesn't yet own the name; a notification sent
	// earlier could find no server.
	bool owned = fServer > 0 && xsession::wait_until([this] {
		ProgramRun run = RunProgram({"dbus-send", "--bus=" + fAddress, "--print-reply",
			"--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
			"org.freedesktop.DBus.NameHasOwner", std::string("string:") + kService});
		return run.out.find("boolean true") != std::string::npos;
	});
	if (!owned)
		*error = "dunst did not take the notification service's name: "
			+ ReadFile(fDirectory + "/dunst.log");
	return owned;
}

std::string DesktopBus::Monitored() const
{
	return Exists(fDirectory + "/monitor.log") ? ReadFile(fDirectory + "/monitor.log")
		: std::string();
}

std::vector<DesktopBus::Notification> DesktopBus::Notifications() const
{
	const std::vector<std::string> messages = Messages(Monitored());
	// The ids the server's replies gave, by the call they answer.
	std::map<std::string, unsigned long> ids;
	// Replies are gathered first, keyed by caller and serial, such as ":1.5 7". The serial alone
	// isn't enough, because each connection numbers its own messages. Other calls' replies may
	// enter the map too, but only keys of Notify calls are looked up.
	for (const std::string& message : messages) {
		size_t id = message.find("\n   uint32 ");
		if (message.compare(0, 13, "method return") == 0 && id != std::string::npos) {
			ids[HeaderField(message, " destination=") + " "
				+ HeaderField(message, " reply_serial=")] = strtoul(message.c_str() + id + 11,
					nullptr, 10);
		}
	}
	std::vector<Notification> notifications;
	for (const std::string& message : messages) {
		if (message.compare(0, 11, "method call") != 0
			|| message.find("interface=org.freedesktop.Notifications; member=Notify\n")
				== std::string::npos) {
			continue;
		}
		Notification notification;
		if (!ParseNotify(message, &notification))
			continue;
		// A call without a recorded reply keeps id 0.
		auto id = ids.find(notification.sender + " " + HeaderField(message, " serial="));
		if (id != ids.end())
			notification.id = id->second;
		notifications.push_back(notification);
	}
	return notifications;
}

// The newline after the member makes the whole name match, so "Notify" doesn't count longer names.
// The argument is sought in the full text, header included, and an empty one matches every call of
// the member.
int DesktopBus::CountCalls(const std::string& member, const std::string& argument) const
{
	int count = 0;
	for (const std::string& message : Messages(Monitored())) {
		if (message.compare(0, 11, "method call") == 0
			&& message.find("; member=" + member + "\n") != std::string::npos
			&& message.find(argument) != std::string::npos) {
			count++;
		}
	}
	return count;
}

bool DesktopBus::Activated() const
{
	return Exists(fDirectory + "/activated");
}

bool DesktopBus::Settle()
{
	// The counter gives each call a fresh mark, so an earlier one in the log can't end the wait.
	// The closing quote in the search keeps "settled1" from matching "settled10".
	const std::string mark = "tailwright.test.settled" + std::to_string(++fSettled);
	if (Run({"dbus-send", "--bus=" + fAddress, "--print-reply", "--dest=org.freedesktop.DBus",
			"/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:" + mark}) != 0) {
		return false;
	}
	return xsession::wait_until([this, &mark] {
		return Monitored().find("\"" + mark + "\"") != std::string::npos;
	});
}

int DesktopBus::Run(const std::vector<std::string>& argv) const
{
	return RunProgram(argv, {Variable()}, 10).exitStatus;
}

bool DesktopBus::Choose(const std::string& label)
{
	// The choice has to be in place before the menu opens. Removing the old `offered` file means
	// that Offered() can't return the lines of an earlier menu. The result only tells whether
	// dunstctl succeeded.
	WriteFile(fDirectory + "/choice", label);
	unlink((fDirectory + "/offered").c_str());
	return Run({"dunstctl", "context"}) == 0;
}

std::string DesktopBus::Offered() const
{
	return Exists(fDirectory + "/offered") ? ReadFile(fDirectory + "/offered") : std::string();
}

int DesktopBus::Displayed() const
{
	ProgramRun run = RunProgram({"dunstctl", "count", "displayed"}, {Variable()}, 10);
	return run.exitStatus == 0 && !run.out.empty() ? atoi(run.out.c_str()) : -1;
}

bool DesktopBus::HistoryPop()
{
	return Run({"dunstctl", "history-pop"}) == 0;
}

bool DesktopBus::CloseAll()
{
	return Run({"dunstctl", "close-all"}) == 0;
}

// Needs no running bus, only its address, so a test can look for leftovers after the object is
// gone.
std::vector<pid_t> DesktopBus::HelpersOn(const std::string& address)
{
	static const std::string kHelper = "/tailwright-notice";
	std::vector<pid_t> helpers;
	DIR* proc = opendir("/proc");
	if (proc == nullptr)
		return helpers;
	while (dirent* entry = readdir(proc)) {
		pid_t pid = atoi(entry->d_name);
		const std::string command = ReadProc(pid, "cmdline");
		// Arguments in cmdline each end in a NUL, so this matches a command line whose last
		// argument ends in the helper's name. The size test comes first because the subtraction
		// would wrap on a shorter one. Entries that aren't processes give pid 0 and are skipped.
		if (pid <= 0 || command.size() < kHelper.size() + 1
			|| command.compare(command.size() - kHelper.size() - 1, std::string::npos,
				kHelper + '\0') != 0) {
			continue;
		}
		std::string environment = ReadProc(pid, "environ");
		const std::string variable = "DBUS_SESSION_BUS_ADDRESS=" + address;
		// Including the terminating NUL demands the whole address, not just a prefix of a longer
		// one. It is built with a count because a plain "\0" literal would add nothing.
		if (environment.find(variable + std::string(1, '\0')) != std::string::npos)
			helpers.push_back(pid);
	}
	closedir(proc);
	return helpers;
}
