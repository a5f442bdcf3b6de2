/*
 * Reads the executable's icon resources, one for each size in the table, and expands each from one
 * byte per pixel to four; an icon that is absent or of the wrong length is skipped.
 */
#include "AppIcon.h"

#include <ColorMap.h>
#include <Resources.h>

namespace {

struct IconResource {
	type_code type;
	const char* name;
	int32 size;
};

const IconResource kIconResources[] = {
	{B_LARGE_ICON_TYPE, "BEOS:L:STD_ICON", 32},
	{B_MINI_ICON_TYPE, "BEOS:M:STD_ICON", 16},
};

}  // namespace

std::vector<AppIcon> load_app_icons()
{
	std::vector<AppIcon> icons;
	BResources resources;
	if (resources.SetToExecutable() != B_OK)
		return icons;
	for (const IconResource& wanted : kIconResources) {
		size_t length;
		const void* pixels = resources.LoadResource(wanted.type, wanted.name, &length);
		const size_t count = static_cast<size_t>(wanted.size) * wanted.size;
		// For the large icon count is 32 * 32 = 1024, giving 4096 bytes of RGBA.
		if (pixels == nullptr || length != count)
			continue;
		AppIcon icon{wanted.size, std::vector<uint8>(4 * count)};
		cmap8_to_rgba(static_cast<const uint8*>(pixels), count, icon.rgba.data());
		icons.push_back(std::move(icon));
	}
	return icons;
}
