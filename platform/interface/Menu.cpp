/*
 * Keeps the item list and each item's fMenu in step, so that an item belongs to one menu at a
 * time. Unmarking the others in radio mode is left to BMenuItem::SetMarked().
 */
#include <Menu.h>

#include <MenuItem.h>

BMenu::BMenu(const char* name, menu_layout layout)
	:
	fName(name),
	fLayout(layout),
	fRadioMode(false),
	fLabelFromMarked(false)
{
}

BMenu::~BMenu()
{
	for (BMenuItem* item : fItems)
		delete item;
}

bool BMenu::AddItem(BMenuItem* item)
{
	return AddItem(item, CountItems());
}

bool BMenu::AddItem(BMenuItem* item, int32 index)
{
	// An index equal to CountItems() is valid and appends.
	if (item == nullptr || item->fMenu != nullptr || index < 0 || index > CountItems())
		return false;
	fItems.insert(fItems.begin() + index, item);
	item->fMenu = this;
	// Marking again, now that fMenu is set, unmarks the others in radio mode: the item added last
	// wins.
	if (item->IsMarked())
		item->SetMarked(true);
	return true;
}

BMenuItem* BMenu::RemoveItem(int32 index)
{
	BMenuItem* item = ItemAt(index);
	if (item == nullptr)
		return nullptr;
	// ItemAt() has checked the range, so the iterator is valid here.
	fItems.erase(fItems.begin() + index);
	item->fMenu = nullptr;
	return item;
}

BMenuItem* BMenu::ItemAt(int32 index) const
{
	if (index < 0 || index >= CountItems())
		return nullptr;
	return fItems[index];
}

BMenuItem* BMenu::FindMarked() const
{
	for (BMenuItem* item : fItems) {
		if (item->IsMarked())
			return item;
	}
	return nullptr;
}

// Turning radio mode on keeps the first marked item only.
void BMenu::SetRadioMode(bool on)
{
	// Set before SetMarked(), which reads the mode. Turning it off leaves the marks as they are.
	fRadioMode = on;
	if (BMenuItem* marked = on ? FindMarked() : nullptr)
		marked->SetMarked(true);
}
