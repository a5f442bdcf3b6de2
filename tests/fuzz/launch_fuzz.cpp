// ParseLaunch takes what another process sent to the single-launch channel:
// any bytes give an error and leave the message empty, or a launch of the two
// kinds it accepts, whose every ref can be read and which flattens back to
// exactly the bytes it came from.
#include <AppDefs.h>
#include <DataIO.h>
#include <Entry.h>
#include <LaunchChannel.h>
#include <Message.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

static bool is_accepted_launch(const BMessage& launch)
{
	if (launch.what == B_SILENT_RELAUNCH)
		return true;
	type_code type;
	int32 count = 0;
	if (launch.what != B_REFS_RECEIVED || launch.GetInfo("refs", &type, &count) != B_OK
		|| type != B_REF_TYPE || count < 1) {
		return false;
	}
	for (int32 i = 0; i < count; i++) {
		entry_ref ref;
		if (launch.FindRef("refs", i, &ref) != B_OK || ref.name == nullptr)
			return false;
	}
	return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	BMessage launch;
	if (LaunchChannel::ParseLaunch(data, size, &launch) != B_OK) {
		if (!launch.IsEmpty() || launch.what != 0)
			abort();
		return 0;
	}
	if (!is_accepted_launch(launch))
		abort();
	BMallocIO flat;
	ssize_t written = 0;
	if (launch.Flatten(&flat, &written) != B_OK || static_cast<size_t>(written) > size
		|| memcmp(flat.Buffer(), data, written) != 0) {
		abort();
	}
	return 0;
}
