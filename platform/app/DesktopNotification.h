// DesktopNotification: one notification on the desktop's notification
// service (org.freedesktop.Notifications on the session bus): shown,
// changed in place, answered and closed. Its driver is the notification
// library (driver/NotificationDrivers.h), which Connect() loads the first
// time in a process that has a session bus: a process that never notifies,
// or has no bus, never loads libdbus.
//
// The notification outlives the object: only Close() takes it away. Its
// answers come to the connection that showed it, so the object that
// showed it is the one to wait for them.
//
// Threading: one thread at a time uses an object.
#pragma once

#include <NotificationAnswer.h>
#include <String.h>
#include <SupportDefs.h>

#include <memory>

class NotificationDriver;
struct NotificationContent;

class DesktopNotification {
public:
	// `application` is the name the service shows it under.
	explicit DesktopNotification(const char* application);
	~DesktopNotification();

	DesktopNotification(const DesktopNotification&) = delete;
	DesktopNotification& operator=(const DesktopNotification&) = delete;

	// Whether the process has a desktop's session bus to ask
	// (DBUS_SESSION_BUS_ADDRESS); nothing is loaded to tell.
	static bool HasSessionBus();

	// B_OK once connected to the running service; B_NAME_NOT_FOUND when
	// nothing serves notifications (no service is ever started for it);
	// B_NO_INIT without a session bus or without the library.
	status_t Connect();
	// Whether the connected service has a capability ("actions", ...).
	bool HasCapability(const char* capability) const;

	void SetSummary(const char* summary);
	// Plain text; escaped where the service would read it as markup.
	void SetBody(const char* body);
	void AddAction(const char* key, const char* label);
	void RemoveActions();
	// A job's progress in percent, 0 to 100; -1 shows none.
	void SetProgress(int32 percent);
	// Resident, it stays until the person dismisses it, as far as the
	// service allows: it never expires and stays when an action is chosen.
	// Otherwise it lasts as long as the service's default.
	void SetResident(bool resident);
	// It takes the place of notification `id`, which another connection
	// may have shown.
	void SetReplaces(uint32 id);

	// Shows it, or, once shown, changes it in place.
	status_t Show();
	// What the service calls it once shown; 0 before.
	uint32 ID() const { return fID; }
	// Waits, `timeout` microseconds at most, for what becomes of it: B_OK
	// and the answer, B_TIMED_OUT when the time ran out first.
	status_t WaitForAnswer(bigtime_t timeout, NotificationAnswer* answer);
	status_t Close();

private:
	BString fApplication;
	std::unique_ptr<NotificationDriver> fDriver;
	std::unique_ptr<NotificationContent> fContent;
	BString fBody;
	uint32 fID;
};
