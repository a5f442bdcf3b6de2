/*
 * Reads the pointer in the constructor, through a child view of an off-screen window.
 */
#include "mouseWin.h"

#include <View.h>

mouseWin::mouseWin(BPoint* where)
	:
	BWindow(BRect(-100, -100, -80, -89), "GetMouseWindow", B_TITLED_WINDOW,
		B_NOT_RESIZABLE | B_NOT_ZOOMABLE, B_CURRENT_WORKSPACE),
	fWhere(where)
{
	BView* view = new BView(BRect(0, 0, 100, 100), "mouseView", B_FOLLOW_ALL, B_NAVIGABLE);
	// The view has to be attached before it can be asked for the pointer.
	AddChild(view, NULL);
	uint32 buttons;
	view->GetMouse(fWhere, &buttons, true);
	// The view sits at the window's origin, so its coordinates serve as the window's here.
	ConvertToScreen(fWhere);
}

mouseWin::~mouseWin()
{
}
