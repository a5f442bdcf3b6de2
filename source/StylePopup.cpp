/*
 * Finds the pointer, opens a menu there and maps the chosen label back to a style.
 */
#include "StylePopup.h"

#include "mouseWin.h"

#include <AppDefs.h>
#include <MenuItem.h>
#include <PopUpMenu.h>

#include <cstring>

// Fills the menu and translates its answer, so a new style needs just a row here. Labels must
// differ, as the choice is matched by text.
static const struct {
	const char* label;
	CorrectionStyle style;
} kChoices[] = {
	{"Correct/Add", CorrectionStyle::kCorrectOrAdd},
	{"Correct existing", CorrectionStyle::kCorrectExisting},
	{"Remove", CorrectionStyle::kRemove},
};

// The pointer's screen position, through a window of its own that quits and
// is deleted by the platform before this returns.
static BPoint PointerPosition()
{
	BPoint where;
	mouseWin* window = new mouseWin(&where);
	window->Show();
	// Read before the quit is posted, because the window may be deleted at any moment after that.
	thread_id thread = window->Thread();
	window->PostMessage(B_QUIT_REQUESTED);
	status_t exitValue;
	wait_for_thread(thread, &exitValue);
	return where;
}

CorrectionStyle StylePopup()
{
	BPoint where = PointerPosition();
	BPopUpMenu* menu = new BPopUpMenu("CorrectionStyle", true, true, B_ITEMS_IN_COLUMN);
	for (const auto& choice : kChoices)
		menu->AddItem(new BMenuItem(choice.label, NULL, 0, 0));

	CorrectionStyle style = CorrectionStyle::kNoneChosen;
	// With the last argument false the call is synchronous and returns the chosen item, or NULL.
	BMenuItem* chosen = menu->Go(where, false, true, false);
	if (chosen != NULL) {
		for (const auto& choice : kChoices) {
			if (strcmp(chosen->Label(), choice.label) == 0)
				style = choice.style;
		}
	}
	// The menu owns its items, so the chosen label has to be compared before this.
	delete menu;
	return style;
}
