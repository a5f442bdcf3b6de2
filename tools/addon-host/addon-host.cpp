// addon-host stands in for the file manager: it loads an add-on (a shared
// object, Tailwright's being lib/tailwright/libtailwright-addon.so), puts
// the files named on its command line under "refs" in a message and calls
// the add-on's process_refs on a thread of its own, as a file manager calls
// its add-ons. The file manager's actions in desktop/ run it on the user's
// selection, and with --inside on the selected folders, whose files
// (FilesInside.h) are then the job:
//
//     addon-host ADDON FILE...
//     addon-host --inside ADDON FOLDER...

#include "FilesInside.h"

#include <PlainWords.h>

#include <AppDefs.h>
#include <Entry.h>
#include <Message.h>
#include <OS.h>
#include <Path.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

typedef void (*process_refs_function)(entry_ref directory, BMessage* message, void* reserved);

struct AddonCall {
	process_refs_function process_refs;
	entry_ref directory;
	BMessage refs;
};

static status_t call_addon(void* data)
{
	AddonCall* call = static_cast<AddonCall*>(data);
	call->process_refs(call->directory, &call->refs, NULL);
	return B_OK;
}

static process_refs_function load_addon(const char* path)
{
	void* addon = dlopen(path, RTLD_NOW | RTLD_LOCAL);
	if (addon == NULL) {
		fprintf(stderr, "addon-host: cannot load %s: %s\n", path, dlerror());
		return NULL;
	}
	void* entry = dlsym(addon, "process_refs");
	if (entry == NULL)
		fprintf(stderr, "addon-host: %s has no process_refs\n", path);
	return reinterpret_cast<process_refs_function>(entry);
}

// A path's ref goes into the job as it is.
static void add_ref(const char* path, BMessage* refs)
{
	entry_ref ref;
	if (get_ref_for_path(path, &ref) != B_OK) {
		fprintf(stderr, "addon-host: no such file: %s\n", path);
		return;
	}
	refs->AddRef("refs", &ref);
}

static void say_unread(const char* path, status_t why)
{
	const BString words = why == B_NOT_A_DIRECTORY ? BString("it is not a folder") : PlainWords(why);
	fprintf(stderr, "addon-host: cannot look inside %s: %s\n", path, words.String());
}

// A folder's files. Anything else, a link to a folder too, is left out: in
// the job it would end the job there, as any ref that cannot be opened does.
static void add_inside(const char* path, BMessage* refs)
{
	const status_t status = add_files_inside(path, refs, say_unread);
	if (status != B_OK)
		say_unread(path, status);
}

// The selection, and the directory of the job's first file.
static void collect_refs(int count, char** paths, bool inside, AddonCall* call)
{
	for (int i = 0; i < count; i++) {
		if (inside)
			add_inside(paths[i], &call->refs);
		else
			add_ref(paths[i], &call->refs);
	}
	entry_ref first;
	if (call->refs.FindRef("refs", &first) == B_OK)
		get_ref_for_path(first.directory_path(), &call->directory);
}

int main(int argc, char** argv)
{
	const bool inside = argc > 1 && strcmp(argv[1], "--inside") == 0;
	const int addon = inside ? 2 : 1;
	if (argc <= addon) {
		fprintf(stderr, "usage: addon-host [--inside] ADDON [FILE...]\n");
		return 2;
	}
	AddonCall call;
	call.process_refs = load_addon(argv[addon]);
	if (call.process_refs == NULL)
		return 1;
	call.refs.what = B_REFS_RECEIVED;
	collect_refs(argc - addon - 1, argv + addon + 1, inside, &call);

	thread_id thread = spawn_thread(call_addon, "add-on", B_NORMAL_PRIORITY, &call);
	resume_thread(thread);
	status_t exitValue;
	wait_for_thread(thread, &exitValue);
	fflush(stdout);
	return 0;
}
