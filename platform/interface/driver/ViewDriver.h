// ViewDriver: the native side of one view on the display. The build picks
// the implementation (FltkViewDriver.cpp); views see only this class.
//
// Threading: called on the thread that owns the view. Every call queues a
// request for the display thread and returns at once; requests run in the
// order made, so a view's native side is built before anything is done to it.
#pragma once

#include <InterfaceDefs.h>
#include <Rect.h>

class ViewDriver {
public:
	// Each gives null when there is no display. `frame` is in the parent's
	// coordinates. A control's driver tells the window of a use under the
	// control's token (see WindowDriver.h).
	static ViewDriver* CreateView(BRect frame);
	static ViewDriver* CreateBox(BRect frame, border_style border);
	static ViewDriver* CreateLabel(BRect frame);
	static ViewDriver* CreateRadioButton(BRect frame, bool navigable, const void* control);
	static ViewDriver* CreateButton(BRect frame, bool navigable, const void* control);

	virtual void AddChild(ViewDriver* child, ViewDriver* before) = 0;
	virtual void RemoveFromParent() = 0;
	virtual void SetViewColor(rgb_color color) = 0;
	virtual void SetLabel(const char* label) = 0;
	virtual void SetValue(int32 value) = 0;
	// The last call: the native side goes, and the driver with it.
	virtual void Destroy() = 0;

protected:
	virtual ~ViewDriver() = default;
};
