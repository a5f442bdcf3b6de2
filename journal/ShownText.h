// Text as our programs show it to a person. A name holds whatever bytes its
// file system lets it hold, and a terminal or a notification acts on some
// of them: an escape sequence retitles, clears or recolours a terminal, a
// line break makes a line of its own. So control characters are shown as C
// writes them: \e for ESC, \a \b \t \n \v \f \r, \xHH for the others and
// DEL; those of Unicode's second block (U+0080 to U+009F) as \u00HH, and
// the bytes 0x80 to 0x9F where they are not part of UTF-8 (controls to an
// 8-bit terminal) as \xHH. A backslash is doubled, so that a name shown is
// never the showing of another. Everything else stays as it is.
#pragma once

#include <String.h>

BString ShownText(const char* text);
