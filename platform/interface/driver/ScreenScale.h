// The scale of the screen: how many of its pixels one unit of the program's
// coordinates takes, from the X resource database's Xft.dpi (96 dpi is 1,
// 192 is 2, fractions as they come) times a whole GDK_SCALE, as GTK reads
// them. Pure, so that it can be fed any text.
#pragma once

// `resources` is the text of the X resource database (RESOURCE_MANAGER: one
// "name:\tvalue" a line), `gdkScale` the value of GDK_SCALE; null for none.
// An Xft.dpi that is no positive number counts as 96, and so does one below
// it: the windows' fixed layouts are made for 96 dpi, and fonts can only
// shrink so far. A GDK_SCALE that is no whole number from 1 counts as 1.
// The result lies between 1 and kLargestScale.
float screen_scale(const char* resources, const char* gdkScale);

constexpr float kLargestScale = 8;
