// The notification library: the freedesktop notification service
// (org.freedesktop.Notifications) on the session bus, through libdbus-1.
// libdbus is the bus's own client library, present wherever a session bus
// is, and a blocking, single-connection client is all a notification and
// its answer need: no main loop or object system comes with it.
//
// Everything the bus hands back is checked before it is believed: an answer
// counts only when it comes from the connection that owns the service's
// name, for our notification, with the arguments the service's interface
// gives it. libdbus aborts the process on a string that is not UTF-8, so
// every text sent is made valid first.

#include "NotificationDrivers.h"

#include <OS.h>

#include <dbus/dbus.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

const char* const kService = "org.freedesktop.Notifications";
const char* const kPath = "/org/freedesktop/Notifications";
const char* const kInterface = "org.freedesktop.Notifications";
const char* const kNoOwner = "org.freedesktop.DBus.Error.NameHasNoOwner";
// The icon and desktop entry the installation puts in place.
const char* const kIcon = "tailwright";
const char* const kDesktopEntry = "tailwright";
// A method call that takes longer has failed.
const int kCallTimeout = 5000;

const char* const kAnswers =
	"type='signal',sender='org.freedesktop.Notifications',"
	"path='/org/freedesktop/Notifications',interface='org.freedesktop.Notifications'";
const char* const kOwnerChanges =
	"type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
	"member='NameOwnerChanged',arg0='org.freedesktop.Notifications'";

// The length of the well-formed UTF-8 sequence at `text`, or 0 (RFC 3629:
// no overlong forms, no surrogates, nothing past U+10FFFF).
size_t sequence_length(const unsigned char* text, size_t left)
{
	unsigned char first = text[0];
	if (first < 0x80)
		return first != 0 ? 1 : 0;
	size_t length;
	unsigned char low = 0x80;
	unsigned char high = 0xBF;
	if (first >= 0xC2 && first <= 0xDF) {
		length = 2;
	} else if (first >= 0xE0 && first <= 0xEF) {
		length = 3;
		if (first == 0xE0)
			low = 0xA0;
		else if (first == 0xED)
			high = 0x9F;
	} else if (first >= 0xF0 && first <= 0xF4) {
		length = 4;
		if (first == 0xF0)
			low = 0x90;
		else if (first == 0xF4)
			high = 0x8F;
	} else {
		return 0;
	}
	if (left < length || text[1] < low || text[1] > high)
		return 0;
	for (size_t i = 2; i < length; i++) {
		if (text[i] < 0x80 || text[i] > 0xBF)
			return 0;
	}
	return length;
}

// The text with each byte that is not part of valid UTF-8 replaced by U+FFFD.
std::string valid_utf8(const std::string& text)
{
	std::string valid;
	const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
	size_t i = 0;
	while (i < text.size()) {
		size_t length = sequence_length(bytes + i, text.size() - i);
		if (length == 0) {
			valid += "\xEF\xBF\xBD";
			i++;
		} else {
			valid.append(text, i, length);
			i += length;
		}
	}
	// What libdbus itself would still refuse is not worth an abort.
	if (!dbus_validate_utf8(valid.c_str(), nullptr))
		return "?";
	return valid;
}

class Message {
public:
	explicit Message(DBusMessage* message) : fMessage(message) {}
	~Message()
	{
		if (fMessage != nullptr)
			dbus_message_unref(fMessage);
	}
	Message(const Message&) = delete;
	Message& operator=(const Message&) = delete;

	DBusMessage* Get() const { return fMessage; }

private:
	DBusMessage* fMessage;
};

class Error {
public:
	Error() { dbus_error_init(&fError); }
	~Error() { dbus_error_free(&fError); }
	Error(const Error&) = delete;
	Error& operator=(const Error&) = delete;

	DBusError* Get() { return &fError; }
	bool IsSet() const { return dbus_error_is_set(&fError); }
	bool Is(const char* name) const { return dbus_error_has_name(&fError, name); }

private:
	DBusError fError;
};

bool append_string(DBusMessageIter* iter, const std::string& text)
{
	std::string valid = valid_utf8(text);
	const char* value = valid.c_str();
	return dbus_message_iter_append_basic(iter, DBUS_TYPE_STRING, &value);
}

// One entry of the hints: its name and a value of the D-Bus type `type`.
bool append_hint(DBusMessageIter* hints, const char* name, int type, const void* value)
{
	const char signature[] = {static_cast<char>(type), '\0'};
	DBusMessageIter hint = DBUS_MESSAGE_ITER_INIT_CLOSED;
	DBusMessageIter variant = DBUS_MESSAGE_ITER_INIT_CLOSED;
	bool built = dbus_message_iter_open_container(hints, DBUS_TYPE_DICT_ENTRY, nullptr, &hint)
		&& dbus_message_iter_append_basic(&hint, DBUS_TYPE_STRING, &name)
		&& dbus_message_iter_open_container(&hint, DBUS_TYPE_VARIANT, signature, &variant)
		&& dbus_message_iter_append_basic(&variant, type, value)
		&& dbus_message_iter_close_container(&hint, &variant)
		&& dbus_message_iter_close_container(hints, &hint);
	if (!built) {
		dbus_message_iter_abandon_container_if_open(&hint, &variant);
		dbus_message_iter_abandon_container_if_open(hints, &hint);
	}
	return built;
}

bool append_hints(DBusMessageIter* iter, const NotificationContent& content)
{
	DBusMessageIter hints = DBUS_MESSAGE_ITER_INIT_CLOSED;
	const dbus_bool_t resident = TRUE;
	const dbus_int32_t progress = content.progress;
	bool built = dbus_message_iter_open_container(iter, DBUS_TYPE_ARRAY, "{sv}", &hints)
		&& append_hint(&hints, "desktop-entry", DBUS_TYPE_STRING, &kDesktopEntry)
		&& (!content.resident || append_hint(&hints, "resident", DBUS_TYPE_BOOLEAN, &resident))
		&& (content.progress < 0 || append_hint(&hints, "value", DBUS_TYPE_INT32, &progress))
		&& dbus_message_iter_close_container(iter, &hints);
	if (!built)
		dbus_message_iter_abandon_container_if_open(iter, &hints);
	return built;
}

// The arguments of Notify: app_name, replaces_id, app_icon, summary, body,
// actions, hints, expire_timeout.
bool append_notification(DBusMessage* call, const char* application,
	const NotificationContent& content)
{
	DBusMessageIter iter;
	dbus_message_iter_init_append(call, &iter);
	dbus_uint32_t replaces = content.replaces;
	dbus_int32_t expire = content.expireTimeout;
	if (!append_string(&iter, application)
		|| !dbus_message_iter_append_basic(&iter, DBUS_TYPE_UINT32, &replaces)
		|| !append_string(&iter, kIcon) || !append_string(&iter, content.summary)
		|| !append_string(&iter, content.body)) {
		return false;
	}
	DBusMessageIter actions = DBUS_MESSAGE_ITER_INIT_CLOSED;
	bool built = dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "s", &actions);
	for (const auto& [key, label] : content.actions)
		built = built && append_string(&actions, key) && append_string(&actions, label);
	built = built && dbus_message_iter_close_container(&iter, &actions);
	if (!built) {
		dbus_message_iter_abandon_container_if_open(&iter, &actions);
		return false;
	}
	return append_hints(&iter, content)
		&& dbus_message_iter_append_basic(&iter, DBUS_TYPE_INT32, &expire);
}

class DBusNotificationDriver : public NotificationDriver {
public:
	explicit DBusNotificationDriver(const char* application)
		:
		fConnection(nullptr),
		fApplication(application != nullptr ? application : ""),
		fCapabilitiesRead(false)
	{
	}

	~DBusNotificationDriver() override
	{
		if (fConnection == nullptr)
			return;
		dbus_connection_close(fConnection);
		dbus_connection_unref(fConnection);
	}

	// A private connection, which this driver alone uses and closes, and
	// the unique name of the service's owner, whose answers alone count.
	status_t Connect()
	{
		Error error;
		fConnection = dbus_bus_get_private(DBUS_BUS_SESSION, error.Get());
		if (fConnection == nullptr)
			return B_ERROR;
		// libdbus would end the process when the bus goes away.
		dbus_connection_set_exit_on_disconnect(fConnection, FALSE);
		return _FindOwner();
	}

	// Listens before anything is shown, so that no answer is missed.
	status_t Listen()
	{
		Error error;
		dbus_bus_add_match(fConnection, kAnswers, error.Get());
		if (!error.IsSet())
			dbus_bus_add_match(fConnection, kOwnerChanges, error.Get());
		return error.IsSet() ? B_ERROR : B_OK;
	}

	bool HasCapability(const char* capability) override
	{
		if (!fCapabilitiesRead)
			_ReadCapabilities();
		for (const std::string& known : fCapabilities) {
			if (known == capability)
				return true;
		}
		return false;
	}

	status_t Notify(const NotificationContent& content, uint32* id) override
	{
		Message call(dbus_message_new_method_call(kService, kPath, kInterface, "Notify"));
		if (call.Get() == nullptr || !append_notification(call.Get(), fApplication.c_str(), content))
			return B_NO_MEMORY;
		Error error;
		Message reply(dbus_connection_send_with_reply_and_block(fConnection, call.Get(),
			kCallTimeout, error.Get()));
		dbus_uint32_t given = 0;
		if (reply.Get() == nullptr
			|| !dbus_message_get_args(reply.Get(), error.Get(), DBUS_TYPE_UINT32, &given,
				DBUS_TYPE_INVALID)) {
			return B_ERROR;
		}
		*id = given;
		return B_OK;
	}

	status_t WaitForAnswer(uint32 id, bigtime_t timeout, NotificationAnswer* answer) override
	{
		const bigtime_t deadline = system_time() + timeout;
		for (;;) {
			while (DBusMessage* popped = dbus_connection_pop_message(fConnection)) {
				Message message(popped);
				if (_Answer(message.Get(), id, answer))
					return B_OK;
			}
			bigtime_t left = deadline - system_time();
			if (left <= 0)
				return B_TIMED_OUT;
			int milliseconds = static_cast<int>(std::min<bigtime_t>(left / 1000 + 1, 60000));
			// False once the bus is gone: nobody is left to answer.
			if (!dbus_connection_read_write(fConnection, milliseconds)) {
				*answer = NotificationAnswer();
				return B_OK;
			}
		}
	}

	status_t Close(uint32 id) override
	{
		Message call(dbus_message_new_method_call(kService, kPath, kInterface,
			"CloseNotification"));
		dbus_uint32_t value = id;
		if (call.Get() == nullptr
			|| !dbus_message_append_args(call.Get(), DBUS_TYPE_UINT32, &value,
				DBUS_TYPE_INVALID)) {
			return B_NO_MEMORY;
		}
		Error error;
		Message reply(dbus_connection_send_with_reply_and_block(fConnection, call.Get(),
			kCallTimeout, error.Get()));
		return reply.Get() != nullptr ? B_OK : B_ERROR;
	}

private:
	status_t _FindOwner()
	{
		Message call(dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS,
			DBUS_INTERFACE_DBUS, "GetNameOwner"));
		if (call.Get() == nullptr
			|| !dbus_message_append_args(call.Get(), DBUS_TYPE_STRING, &kService,
				DBUS_TYPE_INVALID)) {
			return B_NO_MEMORY;
		}
		Error error;
		Message reply(dbus_connection_send_with_reply_and_block(fConnection, call.Get(),
			kCallTimeout, error.Get()));
		if (reply.Get() == nullptr)
			return error.Is(kNoOwner) ? B_NAME_NOT_FOUND : B_ERROR;
		const char* owner = nullptr;
		if (!dbus_message_get_args(reply.Get(), error.Get(), DBUS_TYPE_STRING, &owner,
				DBUS_TYPE_INVALID) || owner == nullptr || owner[0] != ':') {
			return B_ERROR;
		}
		fOwner = owner;
		return B_OK;
	}

	void _ReadCapabilities()
	{
		fCapabilitiesRead = true;
		Message call(dbus_message_new_method_call(kService, kPath, kInterface,
			"GetCapabilities"));
		if (call.Get() == nullptr)
			return;
		Error error;
		Message reply(dbus_connection_send_with_reply_and_block(fConnection, call.Get(),
			kCallTimeout, error.Get()));
		char** capabilities = nullptr;
		int count = 0;
		if (reply.Get() == nullptr
			|| !dbus_message_get_args(reply.Get(), error.Get(), DBUS_TYPE_ARRAY,
				DBUS_TYPE_STRING, &capabilities, &count, DBUS_TYPE_INVALID)) {
			return;
		}
		for (int i = 0; i < count; i++)
			fCapabilities.push_back(capabilities[i]);
		dbus_free_string_array(capabilities);
	}

	// Whether `message` answers notification `id`, and how.
	bool _Answer(DBusMessage* message, uint32 id, NotificationAnswer* answer)
	{
		*answer = NotificationAnswer();
		if (dbus_message_is_signal(message, DBUS_INTERFACE_LOCAL, "Disconnected"))
			return true;
		const char* sender = dbus_message_get_sender(message);
		if (sender == nullptr)
			return false;
		if (strcmp(sender, DBUS_SERVICE_DBUS) == 0)
			return _ServiceGone(message);
		if (fOwner != sender || !dbus_message_has_path(message, kPath))
			return false;
		Error error;
		dbus_uint32_t answered = 0;
		if (dbus_message_is_signal(message, kInterface, "ActionInvoked")) {
			const char* key = nullptr;
			if (!dbus_message_get_args(message, error.Get(), DBUS_TYPE_UINT32, &answered,
					DBUS_TYPE_STRING, &key, DBUS_TYPE_INVALID) || answered != id) {
				return false;
			}
			answer->kind = NotificationAnswer::kActionChosen;
			answer->action = key;
			return true;
		}
		if (dbus_message_is_signal(message, kInterface, "NotificationClosed")) {
			dbus_uint32_t reason = 0;
			if (!dbus_message_get_args(message, error.Get(), DBUS_TYPE_UINT32, &answered,
					DBUS_TYPE_UINT32, &reason, DBUS_TYPE_INVALID) || answered != id) {
				return false;
			}
			answer->kind = NotificationAnswer::kClosed;
			answer->reason = reason;
			return true;
		}
		return false;
	}

	// Whether the bus says that the service's name has another owner now.
	bool _ServiceGone(DBusMessage* message) const
	{
		if (!dbus_message_is_signal(message, DBUS_INTERFACE_DBUS, "NameOwnerChanged"))
			return false;
		Error error;
		const char *name, *oldOwner, *newOwner;
		return dbus_message_get_args(message, error.Get(), DBUS_TYPE_STRING, &name,
				DBUS_TYPE_STRING, &oldOwner, DBUS_TYPE_STRING, &newOwner, DBUS_TYPE_INVALID)
			&& strcmp(name, kService) == 0 && fOwner != newOwner;
	}

	DBusConnection* fConnection;
	std::string fApplication;
	std::string fOwner;
	std::vector<std::string> fCapabilities;
	bool fCapabilitiesRead;
};

status_t connect(const char* application, NotificationDriver** driver)
{
	DBusNotificationDriver* connected = new DBusNotificationDriver(application);
	status_t status = connected->Connect();
	if (status == B_OK)
		status = connected->Listen();
	if (status != B_OK) {
		delete connected;
		return status;
	}
	*driver = connected;
	return B_OK;
}

const NotificationDrivers kDrivers = {
	connect,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const NotificationDrivers*
tailwright_notification_drivers()
{
	return &kDrivers;
}
