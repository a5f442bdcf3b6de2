/*
 * Lets the user choose a correction style and hand files over as a job. The constructor lays out
 * the controls, then restores the corner and style from the settings. After that MessageReceived
 * takes over: a radio button's message sets correctionStyle and has Save write it, a drop goes on
 * to the application, and progress messages set the count in the drop box. Quit saves once more
 * before it ends the application and the window.
 */
#include "twWin.h"

#include "JobHandler.h"
#include "JobProgress.h"
#include "SettingsFile.h"
#include "twConfig.h"

#include <Alert.h>
#include <Application.h>
#include <Box.h>
#include <Button.h>
#include <LabelView.h>
#include <RadioButton.h>
#include <Roster.h>
#include <View.h>

#include <cstdio>
#include <iterator>

// The buttons are given no target, and a control attached without one sends to its own window, so
// their messages arrive in MessageReceived.
enum {
	kMsgCorrectOrAdd = 'cadd',
	kMsgCorrectExisting = 'dadd',
	kMsgRemove = 'remv',
	kMsgAsk = 'askr',
	kMsgAbout = 'abou',
	// Nothing in the program sends it; it ends the window as the close box does.
	kMsgQuit = 'quit',
};

static const uint32 kControlFlags = B_WILL_DRAW | B_NAVIGABLE;

// "12 of 40" while a job runs; nothing once it has ended.
static BString ProgressText(const BMessage& progress)
{
	int32 done, total;
	if (progress.FindInt32(kJobProgressDone, &done) != B_OK
		|| progress.FindInt32(kJobProgressTotal, &total) != B_OK) {
		return "";
	}
	// Two ints take at most 11 characters each with the sign, so with " of " and the NUL the text
	// needs at most 27 bytes.
	char text[40];
	snprintf(text, sizeof(text), "%d of %d", static_cast<int>(done), static_cast<int>(total));
	return text;
}

twWin::twWin()
	:
	BWindow(BRect(300, 200, 545, 290), "Tailwright", B_TITLED_WINDOW,
		B_NOT_RESIZABLE | B_NOT_ZOOMABLE, B_CURRENT_WORKSPACE),
	correctionStyle(CorrectionStyle::kCorrectOrAdd)
{
	BView* background = new BView(BRect(0, 0, 400, 400), "main", B_FOLLOW_ALL, B_NAVIGABLE);
	background->SetViewColor(rgb_color{216, 216, 216, 0});

	const uint32 followLeftTop = B_FOLLOW_LEFT | B_FOLLOW_TOP;
	corrAddRadio = new BRadioButton(BRect(5, 5, 120, 25), "corr&add", "Correct/Add",
		new BMessage(kMsgCorrectOrAdd), followLeftTop, kControlFlags);
	background->AddChild(corrAddRadio, NULL);
	corrDontAddRadio = new BRadioButton(BRect(5, 25, 120, 45), "corr-dontAdd",
		"Correct, if present", new BMessage(kMsgCorrectExisting), followLeftTop, kControlFlags);
	background->AddChild(corrDontAddRadio, NULL);
	removeRadio = new BRadioButton(BRect(5, 45, 100, 65), "remove", "Remove",
		new BMessage(kMsgRemove), followLeftTop, kControlFlags);
	background->AddChild(removeRadio, NULL);
	askRadio = new BRadioButton(BRect(5, 65, 80, 85), "ask", "Ask", new BMessage(kMsgAsk),
		followLeftTop, kControlFlags);
	background->AddChild(askRadio, NULL);
	background->AddChild(new BButton(BRect(95, 60, 140, 85), "About", "About",
		new BMessage(kMsgAbout), followLeftTop, kControlFlags), NULL);

	BBox* dropzone = new BBox(BRect(150, 5, 240, 85), "dropzone", followLeftTop,
		B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP, B_FANCY_BORDER);
	dropzone->SetLabel("dropzone");
	// Inside the box, below its label: how far a job has come while it runs.
	jobCount = new LabelView(BRect(4, 32, 86, 52), "jobcount", "");
	dropzone->AddChild(jobCount, NULL);
	background->AddChild(dropzone, NULL);
	AddChild(background, NULL);

	BMessage settings;
	ReadSettings(&settings);
	// Settings without a style leave the kCorrectOrAdd set above in place.
	FindCorrectionStyle(settings, &correctionStyle);
	BPoint corner;
	if (FindWindowCorner(settings, &corner))
		MoveTo(corner);

	// A saved style of no button turns none on, and is saved back as it is.
	BRadioButton* const radios[] = {corrAddRadio, corrDontAddRadio, removeRadio, askRadio};
	// The style's number is the index into radios, so the order there must follow the values of
	// CorrectionStyle. SetValue sends no message, so turning the button on here saves nothing.
	int8 button = static_cast<int8>(correctionStyle);
	if (button >= 0 && button < static_cast<int8>(std::size(radios)))
		radios[button]->SetValue(1);
}

twWin::~twWin()
{
}

void twWin::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case B_SIMPLE_DATA:
			message->what = kMsgRefs;
			be_app->PostMessage(message);
			break;
		case kMsgCorrectOrAdd:
			correctionStyle = CorrectionStyle::kCorrectOrAdd;
			Save();
			break;
		case kMsgCorrectExisting:
			correctionStyle = CorrectionStyle::kCorrectExisting;
			Save();
			break;
		case kMsgRemove:
			correctionStyle = CorrectionStyle::kRemove;
			Save();
			break;
		case kMsgAsk:
			correctionStyle = CorrectionStyle::kAsk;
			Save();
			break;
		case kMsgAbout:
			about();
			break;
		case kMsgQuit:
			Quit();
			break;
		case kMsgJobProgress:
			// A message that lacks either count clears the label.
			jobCount->SetText(ProgressText(*message).String());
			break;
		default:
			break;
	}
}

void twWin::Save()
{
	WriteSettings(Frame().LeftTop(), correctionStyle);
}

void twWin::Quit()
{
	// BWindow::Quit deletes the window and, on the window's own thread, doesn't return, so the
	// saving and the post must come before it.
	Save();
	be_app->PostMessage(B_QUIT_REQUESTED);
	BWindow::Quit();
}

void twWin::about()
{
	BString text("This is Tailwright\n");
	BString homepage(homepageURL);
	int32 scheme = homepage.FindFirst("://");
	if (scheme >= 0)
		homepage.Remove(0, scheme + 3);
	text << kCreditLine << "\n\nemail: " << kContactEmail << "\nhomepage: " << homepage;

	BAlert* alert = new BAlert("Tailwright", text.String(), "Homepage", "Godspeed", NULL,
		B_WIDTH_AS_USUAL, B_INFO_ALERT);
	// Go waits for a button and returns its index, 0 for "Homepage"; the alert deletes itself.
	if (alert->Go() != 0)
		return;
	BMessage launch(B_ARGV_RECEIVED);
	launch.AddString("argv", "NetPositive");
	launch.AddString("argv", homepageURL);
	launch.AddInt32("argc", 2);
	be_roster->Launch("application/x-vnd.Be-NPOS", &launch, NULL);
}
