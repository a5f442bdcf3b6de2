// FltkDrop: files dropped on a window, by the XDND protocol. FLTK would take
// a drag's text rather than its uri-list; a filter of the X events in front
// of FLTK makes a drag that offers text/uri-list offer nothing else, so that
// FLTK fetches the list and hands it over as the text of FL_PASTE.
//
// Threading: display thread only.
#pragma once

#include <Message.h>

class FltkDrop {
public:
	// Installs the filter, once.
	static void Install();
	// Whether FLTK's event is a step of a drag and drop: these go to the
	// window, whatever widget is under the pointer.
	static bool IsDropEvent(int event);
	// Whether the drag that last entered one of our windows offers files.
	static bool DragOffersFiles();
	// B_SIMPLE_DATA with one entry_ref under "refs" for each local file of
	// the list that exists; false when there is none.
	static bool MakeDropMessage(const char* uriList, int length, BMessage* message);
};
