// FltkViewDriver: a view's native side, one FLTK widget: a group for plain
// views and boxes, a button for controls, a box without a frame for a line
// of text.
//
// Threading: made on the view's thread; the widget and every member are
// used on the display thread only, in the requests the calls queue.
#pragma once

#include "ViewDriver.h"

#include <functional>

class Fl_Group;
class Fl_Widget;

class FltkViewDriver : public ViewDriver {
public:
	// Builds the widget, at the parent's origin, on the display thread.
	using Maker = std::function<Fl_Widget*(int width, int height)>;

	FltkViewDriver(BRect frame, Maker maker);

	void AddChild(ViewDriver* child, ViewDriver* before) override;
	void RemoveFromParent() override;
	void SetViewColor(rgb_color color) override;
	void SetLabel(const char* label) override;
	void SetValue(int32 value) override;
	void Destroy() override;

	// On the display thread: puts the widget into `parent` in front of
	// `before` (last when null). FLTK places every widget in its window's
	// coordinates, so the group's own origin there is added to the frame.
	void PlaceIn(Fl_Group* parent, FltkViewDriver* before);

private:
	// In the parent, in pixels.
	int fLeft;
	int fTop;
	Fl_Widget* fWidget;
};
