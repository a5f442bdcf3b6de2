// mouseWin: a window that is never seen, made only to read the pointer's
// screen position through a view, for a thread that owns no window.
#pragma once

#include <Window.h>

class mouseWin : public BWindow {
public:
	mouseWin(BPoint* where);
	~mouseWin() override;

private:
	BPoint* fWhere;
};
