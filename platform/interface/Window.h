// BWindow: a window on the screen, with a looper thread of its own. Its
// frame is the content area, without title bar and border, in screen
// coordinates, and that is where the content lands: a saved Frame() corner
// reopens the window exactly where it was. Windows keep their size.
//
// Threading: the window is built on any thread. Show() starts its thread
// (BLooper::Run); from then on its views, MessageReceived() and Quit() run
// on that thread with the window locked, and other threads only post to it.
// The display thread posts what the user does: the close box
// (B_QUIT_REQUESTED), files dropped on the window (B_SIMPLE_DATA with one
// entry_ref under "refs" for each local file), and a copy of a control's
// message for each use of the control. Frame() may be read from any thread.
//
// Quitting: B_QUIT_REQUESTED asks QuitRequested(), which agrees by default;
// Quit() then closes the window, ends its thread and deletes the window on
// it. A window registers with be_app, when there is one, so that the
// application's quit request asks it too.
//
// The window manager sees the program's icons (its large and mini icon
// resources) and, as WM_CLASS, the last part of be_app's signature
// ("application/x-Vendor.Name" gives "Name"), or the program's name when
// there is no application.
//
// A window whose frame lies wholly off every screen is never mapped: it
// lives, its thread runs and its views answer GetMouse(), but nothing of it
// appears on the screen until it is moved onto one.
#pragma once

#include <InterfaceDefs.h>
#include <Looper.h>
#include <Rect.h>
#include <String.h>

#include <mutex>
#include <vector>

class BView;
class WindowDriver;

class BWindow : public BLooper {
public:
	BWindow(BRect frame, const char* title, window_type type, uint32 flags,
		uint32 workspace = B_CURRENT_WORKSPACE);
	~BWindow() override;

	// B_NO_INIT without a display (see display_status()); B_NOT_SUPPORTED
	// for a type, flags or workspace the platform does not offer.
	status_t InitCheck() const { return fInitStatus; }

	void DispatchMessage(BMessage* message, BHandler* handler) override;

	// The first Show() starts the window's thread, also without a display.
	void Show();
	void Hide();
	bool IsHidden() const { return fHidden; }
	// Brings the window to the front.
	void Activate(bool active = true);

	void AddChild(BView* child, BView* before = nullptr);
	bool RemoveChild(BView* child);
	int32 CountChildren() const { return static_cast<int32>(fChildren.size()); }
	BView* ChildAt(int32 index) const;

	// Where the window manager has the content area now.
	BRect Frame() const;
	BRect Bounds() const;
	void MoveTo(BPoint leftTop);
	void MoveTo(float left, float top) { MoveTo(BPoint(left, top)); }
	// Between the window's coordinates and the screen's.
	void ConvertToScreen(BPoint* point) const;
	void ConvertFromScreen(BPoint* point) const;

	const char* Title() const { return fTitle.String(); }
	void SetTitle(const char* title);

private:
	friend class BView;
	friend class WindowDriver;

	void _ControlInvoked(const BMessage& message);
	BView* _FindView(const std::vector<BView*>& views, const void* token) const;

	BString fTitle;
	mutable std::mutex fFrameLock;
	BRect fFrame;  // as moved here, or by the window manager
	status_t fInitStatus;
	bool fHidden;
	std::vector<BView*> fChildren;
	WindowDriver* fDriver;
};
