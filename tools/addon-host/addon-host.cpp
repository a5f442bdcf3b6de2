// addon-host stands in for the file manager: it loads an add-on (the
// Tailwright executable), puts the files named on its command line under
// "refs" in a message and calls the add-on's process_refs on a thread of its
// own, as a file manager calls its add-ons. The file manager's actions in
// desktop/ run it on the user's selection:
//
//     addon-host ADDON FILE...

#include <AppDefs.h>
#include <Entry.h>
#include <Message.h>
#include <OS.h>
#include <Path.h>

#include <dlfcn.h>

#include <cstdio>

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

// The selection, and the directory of its first file.
static void collect_refs(int count, char** paths, AddonCall* call)
{
	for (int i = 0; i < count; i++) {
		entry_ref ref;
		if (get_ref_for_path(paths[i], &ref) != B_OK) {
			fprintf(stderr, "addon-host: no such file: %s\n", paths[i]);
			continue;
		}
		if (!call->refs.HasRef("refs"))
			get_ref_for_path(ref.directory_path(), &call->directory);
		call->refs.AddRef("refs", &ref);
	}
}

int main(int argc, char** argv)
{
	if (argc < 2) {
		fprintf(stderr, "usage: addon-host ADDON [FILE...]\n");
		return 2;
	}
	AddonCall call;
	call.process_refs = load_addon(argv[1]);
	if (call.process_refs == NULL)
		return 1;
	call.refs.what = B_REFS_RECEIVED;
	collect_refs(argc - 2, argv + 2, &call);

	thread_id thread = spawn_thread(call_addon, "add-on", B_NORMAL_PRIORITY, &call);
	resume_thread(thread);
	status_t exitValue;
	wait_for_thread(thread, &exitValue);
	fflush(stdout);
	return 0;
}
