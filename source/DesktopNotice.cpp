#include "DesktopNotice.h"

#include <DataIO.h>
#include <DetachedHelper.h>
#include <InstallDirectory.h>
#include <Message.h>
#include <NotificationDrivers.h>

// Installed with the commands people run, in bin/.
static const char* const kHelper = "tailwright-undo";
static const char* const kNotifyOption = "--notify";

void NoticeOnDesktop(const JobReport& report)
{
	if (report.IsEmpty() || notification_status() != B_OK)
		return;
	BMessage archive;
	BMallocIO flattened;
	if (report.Archive(&archive) != B_OK || archive.Flatten(&flattened) != B_OK)
		return;
	// Nothing of it is reported: the job is done, and said so on standard
	// output as it always has.
	start_detached_helper({installed_path(InstallDirectory::kPrograms, kHelper), kNotifyOption},
		flattened.Buffer(), flattened.BufferLength());
}
