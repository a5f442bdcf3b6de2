// WindowDriver: the native side of one window on the display. The build
// picks the implementation (FltkWindowDriver.cpp); BWindow sees only this.
//
// Threading: called on the thread that owns the window, queued for the
// display thread in order like the calls of ViewDriver. What happens on the
// display (the close box, a drop, a control used) is posted to the window's
// queue from the display thread, without ever waiting for room, and a move
// by the window manager updates the window's frame, until Destroy() returns.
#pragma once

#include <Message.h>
#include <Window.h>

class ViewDriver;

// Posted for a control the user used: "control" (int64) is the control's
// token, "value" (int32) its new value when the use changed it.
constexpr uint32 kControlInvoked = '_CIN';

class WindowDriver {
public:
	// Null when there is no display. `frame` is the content area on the screen.
	static WindowDriver* Create(BWindow* target, BRect frame, const char* title,
		const char* windowClass);

	virtual void MoveTo(BPoint leftTop) = 0;
	virtual void SetTitle(const char* title) = 0;
	// A window whose frame lies wholly off every screen stays unmapped
	// while shown, and is mapped once it is moved onto one.
	virtual void Show() = 0;
	virtual void Hide() = 0;
	virtual void Activate() = 0;
	virtual void AddChild(ViewDriver* child, ViewDriver* before) = 0;
	// Waits until the native side is gone: nothing reaches the target after
	// it returns. The driver is gone too.
	virtual void Destroy() = 0;

protected:
	virtual ~WindowDriver() = default;

	static void PostToTarget(BWindow* target, const BMessage& message)
	{
		target->_PostWithoutWaiting(message);
	}

	static void SetTargetFrame(BWindow* target, BRect frame)
	{
		std::lock_guard<std::mutex> lock(target->fFrameLock);
		target->fFrame = frame;
	}
};
