// BPopUpMenu: a menu that opens at a point of the screen and waits there
// for the user's choice.
//
// Threading: Go() blocks the calling thread until the menu closes; it may be
// called on any thread that is free to wait (a worker's, or the file
// manager's in add-on mode). Menus of several threads open one after another.
#pragma once

#include <Menu.h>
#include <Point.h>

class BPopUpMenu : public BMenu {
public:
	BPopUpMenu(const char* name, bool radioMode = true, bool labelFromMarked = true,
		menu_layout layout = B_ITEMS_IN_COLUMN);

	// Opens the menu with its left-top corner at `where` (screen coordinates),
	// moved in from the screen's right and bottom edges when it would stick
	// out, and returns the chosen item, or null when the menu was closed
	// without a choice (Escape, or a click outside it), or when there is no
	// display. A marked item shows a check mark; the others show none.
	//
	// The menu stays open until the user chooses or closes it, as with
	// openAnyway. Items have no targets, so deliversMessage has nothing to
	// deliver. An asynchronous menu is not offered: with async, Go() opens
	// nothing and returns null at once.
	BMenuItem* Go(BPoint where, bool deliversMessage = false, bool openAnyway = false,
		bool async = false);
};
