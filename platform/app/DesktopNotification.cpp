/*
 * The setters only gather content; nothing reaches the service until Show() hands it to the driver
 * that Connect() installs. WaitForAnswer() and Close() also need the id that a successful Show()
 * stores in fID, and return B_NO_INIT without it. The same id makes a later Show() replace what is
 * already on the desktop.
 */
#include <DesktopNotification.h>

#include "driver/NotificationDrivers.h"

#include <cstdlib>

DesktopNotification::DesktopNotification(const char* application)
	:
	fApplication(application),
	fContent(std::make_unique<NotificationContent>()),
	fID(0)
{
}

// Defined here, where the driver and content types are complete, as unique_ptr needs to delete
// them.
DesktopNotification::~DesktopNotification()
{
}

bool DesktopNotification::HasSessionBus()
{
	const char* address = getenv("DBUS_SESSION_BUS_ADDRESS");
	return address != nullptr && address[0] != '\0';
}

status_t DesktopNotification::Connect()
{
	if (!HasSessionBus())
		return B_NO_INIT;
	NotificationDriver* driver = nullptr;
	status_t status = connect_notification_service(fApplication.String(), &driver);
	// A failed connect leaves an earlier driver in place.
	if (status == B_OK)
		fDriver.reset(driver);
	return status;
}

bool DesktopNotification::HasCapability(const char* capability) const
{
	return fDriver != nullptr && fDriver->HasCapability(capability);
}

void DesktopNotification::SetSummary(const char* summary)
{
	fContent->summary = summary;
}

void DesktopNotification::SetBody(const char* body)
{
	fBody = body;
}

void DesktopNotification::AddAction(const char* key, const char* label)
{
	fContent->actions.emplace_back(key, label);
}

void DesktopNotification::RemoveActions()
{
	fContent->actions.clear();
}

void DesktopNotification::SetProgress(int32 percent)
{
	fContent->progress = percent;
}

void DesktopNotification::SetResident(bool resident)
{
	fContent->resident = resident;
	// 0 never expires, -1 leaves the time to the service.
	fContent->expireTimeout = resident ? 0 : -1;
}

void DesktopNotification::SetReplaces(uint32 id)
{
	fContent->replaces = id;
}

// "&", "<" and ">" as markup writes them.
static std::string MarkupEscaped(const BString& text)
{
	std::string escaped;
	// A single pass, so the ampersand of an entity just added is not escaped again.
	for (const char* c = text.String(); *c != '\0'; c++) {
		switch (*c) {
			case '&': escaped += "&amp;"; break;
			case '<': escaped += "&lt;"; break;
			case '>': escaped += "&gt;"; break;
			default: escaped += *c; break;
		}
	}
	return escaped;
}

status_t DesktopNotification::Show()
{
	if (fDriver == nullptr)
		return B_NO_INIT;
	// Made anew from the plain fBody at each Show(): the capability is known only once connected,
	// and escaping twice would spoil the text.
	fContent->body = HasCapability("body-markup") ? MarkupEscaped(fBody) : fBody.String();
	// Once shown, its own id wins over one given to SetReplaces().
	if (fID != 0)
		fContent->replaces = fID;
	uint32 id = 0;
	status_t status = fDriver->Notify(*fContent, &id);
	if (status == B_OK)
		fID = id;
	return status;
}

status_t DesktopNotification::WaitForAnswer(bigtime_t timeout, NotificationAnswer* answer)
{
	if (fDriver == nullptr || fID == 0)
		return B_NO_INIT;
	return fDriver->WaitForAnswer(fID, timeout, answer);
}

status_t DesktopNotification::Close()
{
	if (fDriver == nullptr || fID == 0)
		return B_NO_INIT;
	return fDriver->Close(fID);
}
