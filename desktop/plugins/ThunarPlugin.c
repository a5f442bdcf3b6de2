/* Thunar's plugin (thunarx): the two actions of SelectionAction.h in the
 * context menu of files and folders, from a system-wide place, whatever
 * custom actions the user has. Thunar loads every module of its extension
 * directories and asks it for its types. */
#include "SelectionAction.h"

#include <thunarx/thunarx.h>

typedef struct {
	GObject parent;
} TailwrightMenu;

typedef struct {
	GObjectClass parent;
} TailwrightMenuClass;

static void tailwright_menu_provider_init(ThunarxMenuProviderIface* iface);

THUNARX_DEFINE_TYPE_WITH_CODE(TailwrightMenu, tailwright_menu, G_TYPE_OBJECT,
	THUNARX_IMPLEMENT_INTERFACE(THUNARX_TYPE_MENU_PROVIDER, tailwright_menu_provider_init))

static void tailwright_menu_class_init(TailwrightMenuClass* klass)
{
	(void)klass;
}

static void tailwright_menu_init(TailwrightMenu* menu)
{
	(void)menu;
}

static void activated(ThunarxMenuItem* item, SelectionAction* action)
{
	(void)item;
	selection_action_run(action);
}

static GList* file_menu_items(ThunarxMenuProvider* provider, GtkWidget* window, GList* files)
{
	(void)provider;
	(void)window;
	SelectionAction* action = selection_action_new();
	for (GList* file = files; file != NULL; file = file->next) {
		GFile* location = thunarx_file_info_get_location(file->data);
		selection_action_add(action, location, thunarx_file_info_is_directory(file->data));
		g_object_unref(location);
	}
	if (!selection_action_offered(action)) {
		selection_action_free(action);
		return NULL;
	}
	ThunarxMenuItem* item = thunarx_menu_item_new(selection_action_name(action),
		selection_action_label(action), selection_action_tooltip(action), SELECTION_ACTION_ICON);
	g_signal_connect_data(item, "activate", G_CALLBACK(activated), action,
		(GClosureNotify)(void (*)(void))selection_action_free, 0);
	return g_list_append(NULL, item);
}

static void tailwright_menu_provider_init(ThunarxMenuProviderIface* iface)
{
	iface->get_file_menu_items = file_menu_items;
}

static GType sTypes[1];

G_MODULE_EXPORT void thunar_extension_initialize(ThunarxProviderPlugin* plugin)
{
	const char* mismatch = thunarx_check_version(THUNARX_MAJOR_VERSION, THUNARX_MINOR_VERSION,
		THUNARX_MICRO_VERSION);
	if (mismatch != NULL) {
		g_warning("Tailwright: %s", mismatch);
		return;
	}
	/* The menu items' handlers must stay while a menu lives. */
	thunarx_provider_plugin_set_resident(plugin, TRUE);
	tailwright_menu_register_type(plugin);
	sTypes[0] = tailwright_menu_get_type();
}

G_MODULE_EXPORT void thunar_extension_shutdown(void)
{
}

G_MODULE_EXPORT void thunar_extension_list_types(const GType** types, gint* count)
{
	*types = sTypes;
	*count = sTypes[0] == G_TYPE_INVALID ? 0 : 1;
}
