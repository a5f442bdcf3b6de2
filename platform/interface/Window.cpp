// A window is its looper plus a native side (WindowDriver) that lives on the
// display thread. The window's own state stays on its thread; the frame alone
// is shared, under a lock, because the window manager moves windows too.

#include <Window.h>

#include <AppDefs.h>
#include <Application.h>
#include <Control.h>
#include <Message.h>
#include <View.h>

#include "ChildViews.h"
#include "driver/DisplayDriver.h"
#include "driver/WindowDriver.h"

#include <cerrno>
#include <cstring>

static constexpr uint32 kSupportedFlags = B_NOT_RESIZABLE | B_NOT_ZOOMABLE;

static status_t check_window(BRect frame, window_type type, uint32 flags, uint32 workspace)
{
	if (!frame.IsValid())
		return B_BAD_VALUE;
	if (type != B_TITLED_WINDOW || (flags & ~kSupportedFlags) != 0
		|| (flags & B_NOT_RESIZABLE) == 0 || workspace != B_CURRENT_WORKSPACE)
		return B_NOT_SUPPORTED;
	return DisplayDriver::Connect();
}

// The window manager's class for the process's windows: the last part of
// the application's signature ("application/x-Vendor.Name" gives "Name"), or
// the program's name when there is no application (add-on mode).
static BString window_class()
{
	const char* source = be_app != nullptr ? be_app->Signature() : program_invocation_short_name;
	const char* last = source;
	for (const char* c = source; *c != '\0'; c++) {
		if (*c == '.' || *c == '/')
			last = c + 1;
	}
	return BString(*last != '\0' ? last : source);
}

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags,
	uint32 workspace)
	:
	BLooper(title),
	fTitle(title),
	fFrame(frame),
	fInitStatus(check_window(frame, type, flags, workspace)),
	fHidden(true),
	fDriver(nullptr)
{
	if (fInitStatus == B_OK)
		fDriver = WindowDriver::Create(this, frame, title, window_class().String());
	if (be_app != nullptr)
		be_app->RegisterWindow(this);
}

BWindow::~BWindow()
{
	if (be_app != nullptr)
		be_app->UnregisterWindow(this);
	std::vector<BView*> children;
	children.swap(fChildren);
	for (BView* child : children) {
		child->_Attach(nullptr, nullptr);
		delete child;
	}
	if (fDriver != nullptr)
		fDriver->Destroy();
}

void BWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	switch (message->what) {
		case kControlInvoked:
			_ControlInvoked(*message);
			break;
		case B_APP_ACTIVATED: {
			bool active;
			if (message->FindBool("active", &active) == B_OK)
				Activate(active);
			break;
		}
		default:
			BLooper::DispatchMessage(message, handler);
			break;
	}
}

void BWindow::Show()
{
	fHidden = false;
	if (fDriver != nullptr)
		fDriver->Show();
	if (Thread() < 0)
		Run();
}

void BWindow::Hide()
{
	fHidden = true;
	if (fDriver != nullptr)
		fDriver->Hide();
}

void BWindow::Activate(bool active)
{
	if (active && !fHidden && fDriver != nullptr)
		fDriver->Activate();
}

void BWindow::AddChild(BView* child, BView* before)
{
	ChildViews::Add(fChildren, child, before, this, nullptr, fDriver);
}

bool BWindow::RemoveChild(BView* child)
{
	return ChildViews::Remove(fChildren, child);
}

BView* BWindow::ChildAt(int32 index) const
{
	return ChildViews::At(fChildren, index);
}

BRect BWindow::Frame() const
{
	std::lock_guard<std::mutex> lock(fFrameLock);
	return fFrame;
}

BRect BWindow::Bounds() const
{
	BRect frame = Frame();
	return BRect(0, 0, frame.Width(), frame.Height());
}

void BWindow::MoveTo(BPoint leftTop)
{
	{
		std::lock_guard<std::mutex> lock(fFrameLock);
		fFrame.OffsetTo(leftTop);
	}
	if (fDriver != nullptr)
		fDriver->MoveTo(leftTop);
}

void BWindow::ConvertToScreen(BPoint* point) const
{
	*point = *point + Frame().LeftTop();
}

void BWindow::ConvertFromScreen(BPoint* point) const
{
	*point = *point - Frame().LeftTop();
}

void BWindow::SetTitle(const char* title)
{
	fTitle = title;
	if (fDriver != nullptr)
		fDriver->SetTitle(fTitle.String());
}

// The control may have gone since the user used it; then the use is void.
void BWindow::_ControlInvoked(const BMessage& message)
{
	int64 token;
	if (message.FindInt64("control", &token) != B_OK)
		return;
	BControl* control = dynamic_cast<BControl*>(
		_FindView(fChildren, reinterpret_cast<const void*>(token)));
	if (control == nullptr)
		return;
	int32 value;
	if (message.FindInt32("value", &value) == B_OK)
		control->SetValue(value);
	if (control->Message() == nullptr)
		return;
	BMessage copy(*control->Message());
	DispatchMessage(&copy, this);
}

BView* BWindow::_FindView(const std::vector<BView*>& views, const void* token) const
{
	for (BView* view : views) {
		if (static_cast<const void*>(view) == token)
			return view;
		if (BView* found = _FindView(view->fChildren, token))
			return found;
	}
	return nullptr;
}
