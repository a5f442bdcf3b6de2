// BView: a rectangle of a window, in a tree of views. A view's frame is
// fixed when it is made: left, top, right and bottom in its parent's
// coordinates (the window's for a view added to the window), edges included.
// Its own coordinates start at its left-top corner.
//
// Threading: a view belongs to the thread that owns its window: the thread
// that builds the window until Show(), the window's own thread from then on.
// A view deletes its children; the window deletes the views added to it.
#pragma once

#include <Handler.h>
#include <InterfaceDefs.h>
#include <Rect.h>

#include <vector>

class BWindow;
class ViewDriver;

class BView : public BHandler {
public:
	BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
	~BView() override;

	// Inserts in front of `before`, or appends when it is null or no child of
	// this view. A view that has a parent or window already is left as it is.
	void AddChild(BView* child, BView* before = nullptr);
	bool RemoveChild(BView* child);
	int32 CountChildren() const { return static_cast<int32>(fChildren.size()); }
	BView* ChildAt(int32 index) const;
	BView* Parent() const { return fParent; }
	BWindow* Window() const { return fWindow; }

	BRect Frame() const { return fFrame; }
	BRect Bounds() const;
	uint32 ResizingMode() const { return fResizingMode; }
	uint32 Flags() const { return fFlags; }

	// Alpha is ignored: a view's background is opaque.
	void SetViewColor(rgb_color color);
	rgb_color ViewColor() const { return fViewColor; }

	// Where the pointer is now, in this view's coordinates, as the X server
	// reports it, and the buttons held down. Before the window is shown it
	// counts from the frame the window will open at. There is no queue of
	// past positions to look into, so checkMessageQueue changes nothing.
	// Without a display: (0, 0) and no buttons.
	void GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue = true);
	void ConvertToScreen(BPoint* point) const;
	void ConvertFromScreen(BPoint* point) const;

protected:
	// For the kinds of view with a native side of their own.
	BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags,
		ViewDriver* driver);

	ViewDriver* Driver() const { return fDriver; }
	// The views that share this one's parent (or window), this one among them.
	std::vector<BView*> Siblings() const;

private:
	friend class BWindow;
	friend class ChildViews;

	void _Attach(BWindow* window, BView* parent);
	BPoint _OriginInWindow() const;

	BRect fFrame;
	uint32 fResizingMode;
	uint32 fFlags;
	rgb_color fViewColor;
	BView* fParent;
	BWindow* fWindow;
	std::vector<BView*> fChildren;
	ViewDriver* fDriver;
};
