/* Caja's extension: the two actions of SelectionAction.h in the context
 * menu of files and folders, from a system-wide place. Caja loads every
 * module of its extension directories and asks it for its types. */
#include "SelectionAction.h"

#include <libcaja-extension/caja-extension-types.h>
#include <libcaja-extension/caja-file-info.h>
#include <libcaja-extension/caja-menu-provider.h>

static GType sMenuType = G_TYPE_INVALID;

static void activated(CajaMenuItem* item, SelectionAction* action)
{
	(void)item;
	selection_action_run(action);
}

static GList* file_items(CajaMenuProvider* provider, GtkWidget* window, GList* files)
{
	(void)provider;
	(void)window;
	SelectionAction* action = selection_action_new();
	for (GList* file = files; file != NULL; file = file->next) {
		GFile* location = caja_file_info_get_location(file->data);
		selection_action_add(action, location, caja_file_info_is_directory(file->data));
		g_object_unref(location);
	}
	if (!selection_action_offered(action)) {
		selection_action_free(action);
		return NULL;
	}
	CajaMenuItem* item = caja_menu_item_new(selection_action_name(action),
		selection_action_label(action), selection_action_tooltip(action), SELECTION_ACTION_ICON);
	g_signal_connect_data(item, "activate", G_CALLBACK(activated), action,
		(GClosureNotify)(void (*)(void))selection_action_free, 0);
	return g_list_append(NULL, item);
}

static void menu_provider_init(CajaMenuProviderIface* iface)
{
	iface->get_file_items = file_items;
}

G_MODULE_EXPORT void caja_module_initialize(GTypeModule* module)
{
	static const GTypeInfo info = {
		sizeof(GObjectClass), NULL, NULL, NULL, NULL, NULL, sizeof(GObject), 0, NULL, NULL,
	};
	static const GInterfaceInfo menuProvider = {
		(GInterfaceInitFunc)(void (*)(void))menu_provider_init, NULL, NULL,
	};
	/* The menu items' handlers must stay while a menu lives. */
	g_type_module_use(module);
	sMenuType = g_type_module_register_type(module, G_TYPE_OBJECT, "TailwrightMenu", &info, 0);
	g_type_module_add_interface(module, sMenuType, CAJA_TYPE_MENU_PROVIDER, &menuProvider);
}

G_MODULE_EXPORT void caja_module_shutdown(void)
{
}

G_MODULE_EXPORT void caja_module_list_types(const GType** types, int* count)
{
	*types = &sMenuType;
	*count = sMenuType == G_TYPE_INVALID ? 0 : 1;
}
