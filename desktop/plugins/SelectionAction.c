/* dladdr() is a GNU extension. */
#define _GNU_SOURCE
#include "SelectionAction.h"

#include <dlfcn.h>
#include <stdlib.h>

/* `paths` owns its strings; `folders` counts the folders among them. Once set, `foreign` stays set
   and rules out the whole selection. */
struct SelectionAction {
	GPtrArray* paths;
	guint folders;
	gboolean foreign;
};

SelectionAction* selection_action_new(void)
{
	SelectionAction* action = g_new0(SelectionAction, 1);
	action->paths = g_ptr_array_new_with_free_func(g_free);
	return action;
}

/* The plugins also hand this to the menu item's signal as its destroy notify, so the action lives
   as long as that handler. */
void selection_action_free(SelectionAction* action)
{
	g_ptr_array_unref(action->paths);
	g_free(action);
}

/* The array takes over the path string; `location` stays the caller's. */
void selection_action_add(SelectionAction* action, GFile* location, gboolean isFolder)
{
	char* path = g_file_get_path(location);
	if (path == NULL) {
		action->foreign = TRUE;
		return;
	}
	g_ptr_array_add(action->paths, path);
	if (isFolder)
		action->folders++;
}

/* One folder is enough to tell, because an offered selection with any folder holds nothing else. */
static gboolean is_inside(const SelectionAction* action)
{
	return action->folders > 0;
}

gboolean selection_action_offered(const SelectionAction* action)
{
	/* Two folders and a file give folders 2 and len 3, so no action; an empty selection gets none
	   either. */
	return !action->foreign && action->paths->len > 0
		&& (action->folders == 0 || action->folders == action->paths->len);
}

const char* selection_action_name(const SelectionAction* action)
{
	return is_inside(action) ? "Tailwright::correct-inside" : "Tailwright::correct";
}

const char* selection_action_label(const SelectionAction* action)
{
	return is_inside(action) ? "Correct extensions of the files inside" : "Correct extensions";
}

const char* selection_action_tooltip(const SelectionAction* action)
{
	return is_inside(action)
		? "Give every file inside the selected folders the extension that matches its content"
		: "Give the selected files the extension that matches their content";
}

/* `relative` taken from the directory this plugin was loaded from. */
static char* beside_plugin(const char* relative)
{
	Dl_info info;
	/* The address of this very function makes dladdr() name the plugin's module, not the file
	   manager's executable. */
	if (dladdr((const void*)beside_plugin, &info) == 0 || info.dli_fname == NULL)
		return NULL;
	/* Symbolic links are resolved first, so `relative` starts at the real file's directory. The
	   result comes from malloc(), hence free() below. */
	char* plugin = realpath(info.dli_fname, NULL);
	if (plugin == NULL)
		return NULL;
	char* directory = g_path_get_dirname(plugin);
	free(plugin);
	char* path = g_build_filename(directory, relative, NULL);
	g_free(directory);
	return path;
}

/* The array borrows its strings and has no free function: `host`, `addon` and the action must
   outlive it. For folders the order is host, --inside, add-on, paths, then the NULL that ends
   argv. */
static GPtrArray* addon_host_argv(const SelectionAction* action, char* host, char* addon)
{
	GPtrArray* argv = g_ptr_array_new();
	g_ptr_array_add(argv, host);
	if (is_inside(action))
		g_ptr_array_add(argv, (char*)"--inside");
	g_ptr_array_add(argv, addon);
	for (guint i = 0; i < action->paths->len; i++)
		g_ptr_array_add(argv, g_ptr_array_index(action->paths, i));
	g_ptr_array_add(argv, NULL);
	return argv;
}

void selection_action_run(const SelectionAction* action)
{
	char* host = beside_plugin(TW_HELPERS_FROM_PLUGIN "/addon-host");
	char* addon = beside_plugin(TW_ADDON_FROM_PLUGIN);
	if (host == NULL || addon == NULL) {
		g_warning("Tailwright: cannot tell where the plugin was installed");
	} else {
		/* No shell: the paths are arguments, whatever they hold. GLib
		 * reaps the process when it ends. */
		GPtrArray* argv = addon_host_argv(action, host, addon);
		GError* error = NULL;
		GSubprocess* job = g_subprocess_newv((const char* const*)argv->pdata,
			G_SUBPROCESS_FLAGS_NONE, &error);
		/* Dropping the reference does not stop the process. */
		if (job != NULL)
			g_object_unref(job);
		else
			g_warning("Tailwright: %s", error->message);
		g_clear_error(&error);
		g_ptr_array_unref(argv);
	}
	/* Either may be NULL here, which g_free() accepts. */
	g_free(host);
	g_free(addon);
}
