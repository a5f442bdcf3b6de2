// Leftovers: files that a correction cut short (a crash, a kill, a power
// cut) left under the temporary name, with a record of their name that no
// live correction holds (OldNameRecord.h). Every correction in a directory
// gives its leftover back first, so that the directory is never blocked by
// one of ours. Somebody's own file under that name is left alone.
#pragma once

#include <Entry.h>
#include <File.h>

// Gives the leftover in the directory of `entry` back its recorded name,
// or, where that is taken, a free one beside it ("name (2).ext"), and says
// so in one line. `file`, which `entry` names, may be the leftover itself:
// the entry then follows it. True when the temporary name is free after it.
bool RecoverLeftover(BFile* file, BEntry* entry);
