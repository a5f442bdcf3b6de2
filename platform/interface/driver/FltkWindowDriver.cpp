// A window's native side: one FltkWindow. It is mapped while the program
// wants it shown and its frame touches a screen; a window wholly off every
// screen stays unmapped, so that no window manager can pull it into view.

#include "WindowDriver.h"

#include "FltkDrivers.h"
#include "DisplayThread.h"
#include "FltkViewDriver.h"
#include "FltkWindow.h"
#include "PixelScale.h"

#include <FL/Fl.H>

#include <string>

namespace {

bool on_some_screen(const Fl_Window* window)
{
	for (int i = 0; i < Fl::screen_count(); i++) {
		int x, y, width, height;
		Fl::screen_xywh(x, y, width, height, i);
		if (window->x() < x + width && window->x() + window->w() > x
			&& window->y() < y + height && window->y() + window->h() > y)
			return true;
	}
	return false;
}

class FltkWindowDriver : public WindowDriver {
public:
	FltkWindowDriver(BWindow* target, BRect frame, const char* title, const char* windowClass);

	void MoveTo(BPoint leftTop) override;
	void SetTitle(const char* title) override;
	void Show() override;
	void Hide() override;
	void Activate() override;
	void AddChild(ViewDriver* child, ViewDriver* before) override;
	void Destroy() override;

private:
	void _UpdateMapping();

	// Display thread only.
	FltkWindow* fWindow;
	std::string fTitle;
	std::string fClass;
	bool fWanted;
};

FltkWindowDriver::FltkWindowDriver(BWindow* target, BRect frame, const char* title,
	const char* windowClass)
	:
	fWindow(nullptr),
	fTitle(title != nullptr ? title : ""),
	fClass(windowClass),
	fWanted(false)
{
	DisplayThread::Post([this, target, frame] {
		Fl_Group::current(nullptr);
		fWindow = new FltkWindow(frame,
			[target](const BMessage& message) { PostToTarget(target, message); },
			[target](BRect moved) { SetTargetFrame(target, moved); });
		fWindow->label(fTitle.c_str());
		fWindow->xclass(fClass.c_str());
		// Alerts, which have no BWindow, belong to the same class.
		Fl_Window::default_xclass(fClass.c_str());
	});
}

void FltkWindowDriver::MoveTo(BPoint leftTop)
{
	DisplayThread::Post([this, leftTop] {
		fWindow->position(PixelScale::Pixels(leftTop.x), PixelScale::Pixels(leftTop.y));
		_UpdateMapping();
	});
}

void FltkWindowDriver::SetTitle(const char* title)
{
	DisplayThread::Post([this, text = std::string(title != nullptr ? title : "")] {
		fTitle = text;
		fWindow->label(fTitle.c_str());
	});
}

void FltkWindowDriver::Show()
{
	DisplayThread::Post([this] {
		fWanted = true;
		_UpdateMapping();
	});
}

void FltkWindowDriver::Hide()
{
	DisplayThread::Post([this] {
		fWanted = false;
		_UpdateMapping();
	});
}

void FltkWindowDriver::Activate()
{
	DisplayThread::Post([this] {
		if (fWindow->shown())
			fWindow->show();
	});
}

void FltkWindowDriver::AddChild(ViewDriver* child, ViewDriver* before)
{
	FltkViewDriver* widgetChild = static_cast<FltkViewDriver*>(child);
	FltkViewDriver* widgetBefore = static_cast<FltkViewDriver*>(before);
	DisplayThread::Post([this, widgetChild, widgetBefore] {
		widgetChild->PlaceIn(fWindow, widgetBefore);
	});
}

// Requests queued before this one have run when it runs, the views' own
// among them, so no request of this driver is left once it returns.
void FltkWindowDriver::Destroy()
{
	DisplayThread::Call([this] {
		fWindow->Detach();
		delete fWindow;
	});
	delete this;
}

void FltkWindowDriver::_UpdateMapping()
{
	const bool mapped = fWanted && on_some_screen(fWindow);
	if (mapped && !fWindow->shown())
		fWindow->show();
	else if (!mapped && fWindow->shown())
		fWindow->hide();
}

}  // namespace

WindowDriver* fltk::create_window(BWindow* target, BRect frame, const char* title,
	const char* windowClass)
{
	if (fltk::connect() != B_OK)
		return nullptr;
	return new FltkWindowDriver(target, frame, title, windowClass);
}
