// The running program's own icons, from its resources, as the pixels a
// window manager wants for a window's icon.
#pragma once

#include <SupportDefs.h>

#include <vector>

struct AppIcon {
	int32 size;  // width and height
	std::vector<uint8> rgba;
};

// The large and the mini icon, those the executable has; none for a program
// without icon resources (the add-on host, the tests).
std::vector<AppIcon> load_app_icons();
