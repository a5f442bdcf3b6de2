/*
 * Keeps a tree of views in step with a tree of native ones: changes are stored here and passed to
 * fDriver when there is one. ChildViews edits the lists and calls _Attach() to set fParent and
 * fWindow, on which coordinates, siblings and destruction all rely.
 */
#include <View.h>

#include <Window.h>

#include "ChildViews.h"
#include "driver/DisplayDriver.h"
#include "driver/ViewDriver.h"

static constexpr rgb_color kPanelColor = {216, 216, 216, 255};

BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
	:
	BView(frame, name, resizingMode, flags, ViewDriver::CreateView(frame))
{
}

BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags,
	ViewDriver* driver)
	:
	BHandler(name),
	fFrame(frame),
	fResizingMode(resizingMode),
	fFlags(flags),
	fViewColor(kPanelColor),
	fParent(nullptr),
	fWindow(nullptr),
	fDriver(driver)
{
}

// Children go first, so that each native side leaves its parent's before
// the parent's own goes. A view deleted while attached leaves its parent.
BView::~BView()
{
	// The parent is tested first because nested views have fWindow set too, while the window lists
	// only the views added to it directly.
	if (fParent != nullptr)
		fParent->RemoveChild(this);
	else if (fWindow != nullptr)
		fWindow->RemoveChild(this);
	std::vector<BView*> children;
	// With the list swapped out and fParent cleared, a child's destructor has no parent to leave,
	// so nothing alters the list during the loop.
	children.swap(fChildren);
	for (BView* child : children) {
		child->fParent = nullptr;
		delete child;
	}
	if (fDriver != nullptr)
		fDriver->Destroy();
}

void BView::AddChild(BView* child, BView* before)
{
	// A view in its own list would make _Attach() recurse without end.
	if (child != this)
		ChildViews::Add(fChildren, child, before, fWindow, this, fDriver);
}

bool BView::RemoveChild(BView* child)
{
	return ChildViews::Remove(fChildren, child);
}

BView* BView::ChildAt(int32 index) const
{
	return ChildViews::At(fChildren, index);
}

BRect BView::Bounds() const
{
	return BRect(0, 0, fFrame.Width(), fFrame.Height());
}

void BView::SetViewColor(rgb_color color)
{
	fViewColor = color;
	if (fDriver != nullptr)
		fDriver->SetViewColor(color);
}

void BView::GetMouse(BPoint* location, uint32* buttons, bool)
{
	BPoint where;
	uint32 held = 0;
	if (DisplayDriver::GetPointer(&where, &held) == B_OK)
		ConvertFromScreen(&where);
	else
		where.Set(0, 0);
	*location = where;
	// buttons may be null, location may not.
	if (buttons != nullptr)
		*buttons = held;
}

// Adds the view's origin, then the window's: (1, 1) in a view at (10, 20) of a window at (100,
// 100) becomes (11, 21), then (111, 121).
void BView::ConvertToScreen(BPoint* point) const
{
	*point = *point + _OriginInWindow();
	if (fWindow != nullptr)
		fWindow->ConvertToScreen(point);
}

void BView::ConvertFromScreen(BPoint* point) const
{
	if (fWindow != nullptr)
		fWindow->ConvertFromScreen(point);
	*point = *point - _OriginInWindow();
}

std::vector<BView*> BView::Siblings() const
{
	// Returned as a copy, so a caller's loop is not disturbed by changes to the list.
	if (fParent != nullptr)
		return fParent->fChildren;
	if (fWindow != nullptr)
		return fWindow->fChildren;
	// A detached view counts as its own only sibling, so the result is never empty.
	return {const_cast<BView*>(this)};
}

void BView::_Attach(BWindow* window, BView* parent)
{
	fParent = parent;
	fWindow = window;
	// The window goes down the whole subtree, while each child keeps its direct parent; a removed
	// subtree thus stays together with no window.
	for (BView* child : fChildren)
		child->_Attach(window, this);
}

BPoint BView::_OriginInWindow() const
{
	BPoint origin;
	for (const BView* view = this; view != nullptr; view = view->fParent)
		origin = origin + view->fFrame.LeftTop();
	return origin;
}
