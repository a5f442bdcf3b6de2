// The job handler: every way in ends here. A job is a message with the
// command 'refs', entry_refs under "refs" and, where the job names it, its
// style as an int8 under "style"; without one the settings file decides.
// HandleRefs settles the style once, asking with the style menu where it
// says so, then handles the files in message order, removing each ref
// once its file is done. What becomes of each file goes to the job's record
// (JobRecord.h): each rename to the journal, and the whole, for a job
// without a style of its own, to a notification on the desktop.
//
// Threading: a job runs wholly on the thread that calls HandleRefs, the
// worker looper's or the file manager's, and blocks it until the job is
// done, the style menu's question included. Jobs on other threads or in
// other processes share only the settings file and the files themselves.
#pragma once

#include "CorrectionStyle.h"

#include <Entry.h>
#include <Message.h>

enum {
	kMsgRefs = 'refs',
};

// Gives the job its own style, which the settings file then does not overrule.
status_t AddStyle(BMessage* job, CorrectionStyle style);

void HandleRefs(BMessage* message);

// The file manager's add-on entry, called on a thread of its own with the
// selection under "refs": one job.
extern "C" __attribute__((visibility("default"))) void process_refs(entry_ref directory,
	BMessage* message, void* reserved);
