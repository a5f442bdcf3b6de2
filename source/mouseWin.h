// mouseWin: a window that is never seen, made only to read the pointer's
// screen position through a view, for a thread that owns no window.
//
// Threading: the constructor runs on the asking thread, a job's, and reads
// the position there, before the window's thread starts. Once shown, the
// asking thread only posts the window B_QUIT_REQUESTED and waits for its
// thread to end; the window is deleted on that thread and never touched
// after the post.
#pragma once

#include <Window.h>

class mouseWin : public BWindow {
public:
	mouseWin(BPoint* where);
	~mouseWin() override;

private:
	BPoint* fWhere;
};
