// BMenuItem: one entry of a menu: a label, a message it owns (or none) and
// an optional keyboard shortcut, shown beside the label and usable while the
// menu is open. The command key is Alt.
//
// Threading: as for its menu.
#pragma once

#include <String.h>

class BMenu;
class BMessage;

class BMenuItem {
public:
	BMenuItem(const char* label, BMessage* message, char shortcut = 0, uint32 modifiers = 0);
	virtual ~BMenuItem();

	const char* Label() const { return fLabel.String(); }
	void SetLabel(const char* label) { fLabel = label; }
	BMessage* Message() const { return fMessage; }
	char Shortcut(uint32* modifiers = nullptr) const;

	void SetMarked(bool marked);
	bool IsMarked() const { return fMarked; }

	BMenu* Menu() const { return fMenu; }

private:
	friend class BMenu;

	BString fLabel;
	BMessage* fMessage;
	char fShortcut;
	uint32 fModifiers;
	bool fMarked;
	BMenu* fMenu;
};
