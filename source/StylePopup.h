// The style chooser: a pop-up menu at the pointer, for a job whose style
// says to ask.
//
// Threading: StylePopup runs on a job's thread, which owns no window. It
// blocks that thread twice: while the thread of the mouse-position window
// (mouseWin.h) ends, and while the menu is open.
#pragma once

#include "CorrectionStyle.h"

// The style chosen for the job, or CorrectionStyle::kNoneChosen when the
// menu closed without a choice.
CorrectionStyle StylePopup();
