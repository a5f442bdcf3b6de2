/*
 * Holds an entry's data and owns its message; fMenu, set by BMenu, lets marking reach the other
 * items.
 */
#include <MenuItem.h>

#include <Menu.h>
#include <Message.h>

BMenuItem::BMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers)
	:
	fLabel(label),
	fMessage(message),
	fShortcut(shortcut),
	fModifiers(modifiers),
	fMarked(false),
	fMenu(nullptr)
{
}

BMenuItem::~BMenuItem()
{
	delete fMessage;
}

char BMenuItem::Shortcut(uint32* modifiers) const
{
	if (modifiers != nullptr)
		*modifiers = fModifiers;
	return fShortcut;
}

// In a radio-mode menu, one marked item unmarks the others.
void BMenuItem::SetMarked(bool marked)
{
	if (marked && fMenu != nullptr && fMenu->IsRadioMode()) {
		// This clears the item itself too, and the line after the loop marks it again. Unmarking
		// skips the loop, so a radio-mode menu may have no marked item.
		for (int32 i = 0; i < fMenu->CountItems(); i++)
			fMenu->ItemAt(i)->fMarked = false;
	}
	fMarked = marked;
}
