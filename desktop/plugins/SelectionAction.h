/* What the Thunar and Caja plugins share: which of the two actions a
 * selection gets, and running it. A selection of files (no folder among
 * them) gets "Correct extensions", one of folders only gets "Correct
 * extensions of the files inside" (addon-host --inside); a mixed one, or one
 * with an item that is no local file, gets neither. Both run addon-host on
 * the installed add-on, found from the plugin's own place: the layout
 * under the prefix is fixed, the prefix is not.
 *
 * Threading: the file manager's main thread, as its menu providers run. */
#pragma once

#include <gio/gio.h>

typedef struct SelectionAction SelectionAction;

SelectionAction* selection_action_new(void);
void selection_action_free(SelectionAction* action);
/* Each selected item in turn. */
void selection_action_add(SelectionAction* action, GFile* location, gboolean isFolder);
/* Whether the selection gets an action at all. */
gboolean selection_action_offered(const SelectionAction* action);

const char* selection_action_name(const SelectionAction* action);
const char* selection_action_label(const SelectionAction* action);
const char* selection_action_tooltip(const SelectionAction* action);
#define SELECTION_ACTION_ICON "tailwright"

/* Starts addon-host on the selection; it runs on its own. */
void selection_action_run(const SelectionAction* action);
