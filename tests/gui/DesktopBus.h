// DesktopBus: a desktop's session bus for one test, private to it: a bus
// daemon of its own, a monitor that writes down every message on it
// (dbus-monitor), and where asked a real notification server, dunst, on the
// test's X server (XSession.h), whose context menu picks an action as a
// person would, and whose own notifications last kServerTimeout. Everything
// ends with the object, and with the test process however that ends; a
// test then checks that no helper of ours is left either.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

class DesktopBus {
public:
	// How long dunst shows a notification that leaves it to the server.
	static constexpr int kServerTimeout = 1;

	// A Notify call as the monitor saw it.
	struct Notification {
		double time = 0;  // seconds, as the monitor gives them
		std::string sender;
		unsigned long id = 0;  // as the server's reply gives it
		unsigned long replaces = 0;
		std::string summary;
		std::string body;
		std::vector<std::string> actions;  // key, label, key, label...
		bool resident = false;
		int progress = -1;  // the "value" hint
		long expireTimeout = -1;
	};

	// Its configuration, socket and records live in `directory`.
	explicit DesktopBus(const std::string& directory);
	~DesktopBus();

	DesktopBus(const DesktopBus&) = delete;
	DesktopBus& operator=(const DesktopBus&) = delete;

	// The bus and its monitor. With `activatable`, the bus would start a
	// notification service on demand: one that only leaves a mark
	// (Activated()), for a test that nothing asks it to.
	bool Start(std::string* error, bool activatable = false);
	// dunst, owning org.freedesktop.Notifications once this returns true.
	bool StartNotificationServer(std::string* error);

	const std::string& Address() const { return fAddress; }
	// DBUS_SESSION_BUS_ADDRESS for a program of the test.
	std::string Variable() const { return "DBUS_SESSION_BUS_ADDRESS=" + fAddress; }

	// Everything the monitor wrote down so far.
	std::string Monitored() const;
	std::vector<Notification> Notifications() const;
	// How many calls of `member` were made so far, with `argument` among
	// the message's text.
	int CountCalls(const std::string& member, const std::string& argument = "") const;
	bool Activated() const;
	// Waits until the monitor has written down everything sent so far: a
	// call of the test's own comes after it on the bus, and in the record.
	bool Settle();

	// Opens dunst's context menu, whose menu program picks the action of
	// that label, as a person would; its menu program writes down what it
	// was offered (Offered()).
	bool Choose(const std::string& label);
	bool ChooseUndo() { return Choose("Undo"); }
	std::string Offered() const;
	// Closes dunst's notifications, as a person would.
	bool CloseAll();
	// How many notifications dunst shows now; -1 when it does not say.
	int Displayed() const;
	// Shows again the notification closed last, as dunst's history does.
	bool HistoryPop();
	// Runs a program with this bus; its exit status.
	int Run(const std::vector<std::string>& argv) const;

	// The processes of tailwright-notice on this bus, or on the bus at
	// `address`, which may be gone.
	std::vector<pid_t> Helpers() const { return HelpersOn(fAddress); }
	static std::vector<pid_t> HelpersOn(const std::string& address);

private:
	std::string fDirectory;
	std::string fAddress;
	pid_t fDaemon = -1;
	pid_t fMonitor = -1;
	pid_t fServer = -1;
	int fSettled = 0;
};
