// BMenu: a list of menu items, which it owns: deleting the menu deletes
// them. In radio mode at most one item is marked, and choosing an item
// marks it. Label-from-marked is kept for the menu field that would show
// the marked item's label; a pop-up menu has none.
//
// Threading: one thread at a time.
#pragma once

#include <InterfaceDefs.h>
#include <String.h>

#include <vector>

class BMenuItem;

class BMenu {
public:
	BMenu(const char* name, menu_layout layout = B_ITEMS_IN_COLUMN);
	virtual ~BMenu();

	// False for an item that is in a menu already.
	bool AddItem(BMenuItem* item);
	bool AddItem(BMenuItem* item, int32 index);
	// The caller owns the item that is given back.
	BMenuItem* RemoveItem(int32 index);
	int32 CountItems() const { return static_cast<int32>(fItems.size()); }
	BMenuItem* ItemAt(int32 index) const;
	BMenuItem* FindMarked() const;

	const char* Name() const { return fName.String(); }
	menu_layout Layout() const { return fLayout; }
	void SetRadioMode(bool on);
	bool IsRadioMode() const { return fRadioMode; }
	void SetLabelFromMarked(bool on) { fLabelFromMarked = on; }
	bool IsLabelFromMarked() const { return fLabelFromMarked; }

private:
	BString fName;
	menu_layout fLayout;
	bool fRadioMode;
	bool fLabelFromMarked;
	std::vector<BMenuItem*> fItems;
};
