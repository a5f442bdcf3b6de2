// A status in the words a person would use ("permission denied"), for what
// the desktop and the undo command tell people; the status report keeps
// the platform's names.
#pragma once

#include <String.h>
#include <SupportDefs.h>

BString PlainWords(status_t status);
