// twWin: the main window. Its radio buttons choose the correction style,
// which is saved at once; files dropped on it go to the application as a
// job, whose count of files done shows inside the drop box while it runs
// (JobProgress.h). It does no file work of its own besides the small
// settings file.
//
// Threading: constructed on the application's thread; everything else runs
// on the window's own thread.
#pragma once

#include "CorrectionStyle.h"

#include <Window.h>

class BRadioButton;
class LabelView;

class twWin : public BWindow {
public:
	twWin();
	~twWin() override;

	void MessageReceived(BMessage* message) override;
	void Quit() override;

	void Save();
	void about();

private:
	BRadioButton* corrAddRadio;
	BRadioButton* corrDontAddRadio;
	BRadioButton* removeRadio;
	BRadioButton* askRadio;
	CorrectionStyle correctionStyle;
	LabelView* jobCount;
};
