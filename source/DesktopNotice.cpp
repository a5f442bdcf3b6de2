/*
 * Flattens a job's report into memory and hands the bytes to a detached helper process, returning
 * the status of the first step that fails.
 */
#include "DesktopNotice.h"

#include <DataIO.h>
#include <DesktopNotification.h>
#include <DetachedHelper.h>
#include <InstallDirectory.h>
#include <Message.h>

// One of the platform's helpers (InstallDirectory.h).
static const char* const kHelper = "tailwright-notice";

status_t NoticeOnDesktop(const JobReport& report)
{
	// An empty report ends here too, before anything is archived or started.
	if (report.IsEmpty() || !DesktopNotification::HasSessionBus())
		return B_NO_INIT;
	BMessage archive;
	BMallocIO flattened;
	status_t status = report.Archive(&archive);
	if (status == B_OK)
		status = archive.Flatten(&flattened);
	if (status != B_OK)
		return status;
	return start_detached_helper({installed_path(InstallDirectory::kHelpers, kHelper)},
		flattened.Buffer(), flattened.BufferLength());
}
