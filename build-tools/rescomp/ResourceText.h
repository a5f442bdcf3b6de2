// The text form of an application's resources (resources/*.rdef), read into
// a BResources.
//
// The text is words, "strings" and 'four-character codes' between white
// space; a '#' outside a string starts a comment that runs to the end of the
// line. Strings know the escapes \" \\ \n and \t. Numbers are decimal or
// 0x-prefixed hexadecimal, and where a number is asked for a code may stand.
//
//     key C INDEX             the pixel character C stands for the CMAP8
//                             index INDEX in the icons after it
//     resource TYPE ID NAME   a resource: TYPE a code such as 'MIMS', ID a
//         CONTENT ...         number, NAME a string. Its data is that of its
//     end                     contents, one after the other:
//
//     string TEXT             the text and a NUL
//     uint32 NUMBER           four bytes in native order
//     version MAJOR MIDDLE MINOR VARIETY INTERNAL SHORT LONG
//                             one version_info record (AppFileInfo.h);
//                             VARIETY a number or the word of a stage: alpha,
//                             beta, gamma, golden_master, final, development
//     message WHAT            a flattened BMessage with the command WHAT and
//                             no fields
//     icon WIDTH HEIGHT ROW...
//                             CMAP8 pixels: HEIGHT words of WIDTH pixel
//                             characters each, top row first
//
// A pixel character is any printable one but '#' and the quotes. Types the
// platform gives a fixed form must have it: 'ICON' one 32 x 32 icon, 'MICN'
// one 16 x 16 icon, 'APPF' four bytes, 'APPV' whole version_info records.
#pragma once

#include <SupportDefs.h>

#include <string>

class BResources;

// The side of the square icon a type holds (B_LARGE_ICON for 'ICON',
// B_MINI_ICON for 'MICN'), or 0.
int32 icon_side(type_code type);

// On the first fault, false and `error` says "line N: what is wrong".
bool read_resource_text(const std::string& text, BResources* resources, std::string* error);
