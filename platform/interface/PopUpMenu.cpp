/*
 * Copies the items into plain entries in list order, so that the index the driver returns leads
 * straight back to the chosen item.
 */
#include <PopUpMenu.h>

#include <MenuItem.h>

#include "driver/MenuDriver.h"

BPopUpMenu::BPopUpMenu(const char* name, bool radioMode, bool labelFromMarked,
	menu_layout layout)
	:
	BMenu(name, layout)
{
	SetRadioMode(radioMode);
	SetLabelFromMarked(labelFromMarked);
}

BMenuItem* BPopUpMenu::Go(BPoint where, bool, bool, bool async)
{
	if (async)
		return nullptr;
	std::vector<MenuEntry> entries;
	for (int32 i = 0; i < CountItems(); i++) {
		const BMenuItem* item = ItemAt(i);
		uint32 modifiers;
		char shortcut = item->Shortcut(&modifiers);
		entries.push_back({item->Label(), item->IsMarked(), shortcut, modifiers});
	}
	// ItemAt() turns an index outside the list into null, and then the marks stay as they were.
	BMenuItem* chosen = ItemAt(MenuDriver::Go(entries, where));
	if (chosen != nullptr && IsRadioMode())
		chosen->SetMarked(true);
	return chosen;
}
