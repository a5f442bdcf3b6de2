// The interface kit on a real X server with a real window manager (Xvfb and
// openbox, started by gui/XSession): where windows land, what the user's
// clicks, keys and drops post, menus, alerts, the window that is never seen,
// and the parser of dropped uri-lists. Without Xvfb the display tests skip.

#include "gui/XSession.h"
#include "gui/XSessionTest.h"

#include <Alert.h>
#include <AppDefs.h>
#include <Box.h>
#include <Button.h>
#include <Entry.h>
#include <Message.h>
#include <MenuItem.h>
#include <Path.h>
#include <PopUpMenu.h>
#include <RadioButton.h>
#include <View.h>
#include <Window.h>

#include <driver/ScreenScale.h>
#include <driver/UriList.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

using namespace xsession;

namespace {

// Drives the interface kit as a user would and checks it from two sides: the X server's view of a
// window, and the messages that arrive on the window's own thread. A typical test builds a
// TestWindow, waits for it with mapped_window(), has xdotool act at a point computed from
// geometry(), takes the resulting message from an Inbox and ends the window with quit(). Calls
// that block until the user answers, such as Go() of a menu or an alert, run on another thread
// through Blocking. The tests of the screen scale and of uri-lists call plain functions and need
// no display.
constexpr uint32 kWindowFlags = B_NOT_RESIZABLE | B_NOT_ZOOMABLE;
constexpr uint32 kControlFlags = B_WILL_DRAW | B_NAVIGABLE;
constexpr uint32 kFollowLeftTop = B_FOLLOW_LEFT | B_FOLLOW_TOP;
// Posted by a test to make the window read the pointer on its own thread; see MessageReceived().
constexpr uint32 kReportMouse = 'mous';

// What a test window saw of one message, on its own thread.
struct Received {
	BMessage message;
	// Compared with the window's Thread() to show that a hook ran on the window's thread and not
	// on the caller's.
	thread_id thread;
	std::vector<int32> values;  // of the window's controls, in tree order
	BPoint mouse;  // for kReportMouse: GetMouse() of the first view, on the screen
};

// Carries records from a window's thread to the test's thread, in the order they were put in.
class Inbox {
public:
	void Put(Received received)
	{
		std::lock_guard<std::mutex> lock(fLock);
		fReceived.push_back(std::move(received));
		fChanged.notify_all();
	}

	bool Take(Received* received)
	{
		std::unique_lock<std::mutex> lock(fLock);
		// The predicate is checked before waiting, so a message that came before Take() is found,
		// and a spurious wakeup does not end the wait. On a timeout *received stays as it was.
		if (!fChanged.wait_for(lock, kWatchdog, [this] { return !fReceived.empty(); }))
			return false;
		*received = std::move(fReceived.front());
		fReceived.pop_front();
		return true;
	}

private:
	std::mutex fLock;
	std::condition_variable fChanged;
	std::deque<Received> fReceived;
};

// A view comes before its children and siblings keep their order, so the two buttons of a
// RadioWindow give {1, 0} while the first is on.
void collect_values(BView* view, std::vector<int32>* values)
{
	if (BControl* control = dynamic_cast<BControl*>(view))
		values->push_back(control->Value());
	for (int32 i = 0; i < view->CountChildren(); i++)
		collect_values(view->ChildAt(i), values);
}

// The inbox outlives the window, which deletes itself when it quits.
class TestWindow : public BWindow {
public:
	TestWindow(BRect frame, const char* title, Inbox* inbox)
		:
		BWindow(frame, title, B_TITLED_WINDOW, kWindowFlags),
		fInbox(inbox)
	{
	}

	// The base class is not called: a message that gets here is recorded and goes no further.
	void MessageReceived(BMessage* message) override
	{
		// The message is copied because the record outlives this call. find_thread(nullptr) gives
		// the calling thread, here the one that delivers the message.
		Received received{*message, find_thread(nullptr), {}, BPoint()};
		for (int32 i = 0; i < CountChildren(); i++)
			collect_values(ChildAt(i), &received.values);
		if (message->what == kReportMouse) {
			uint32 buttons;
			// GetMouse() answers in the view's coordinates, hence the conversion after it. The
			// window needs at least one child before kReportMouse is posted to it.
			ChildAt(0)->GetMouse(&received.mouse, &buttons, true);
			ChildAt(0)->ConvertToScreen(&received.mouse);
		}
		fInbox->Put(std::move(received));
	}

	// Records the request and agrees to it, so the window ends. A request from quit() leaves this
	// record in the inbox just as one from the close box does.
	bool QuitRequested() override
	{
		fInbox->Put(Received{BMessage(B_QUIT_REQUESTED), find_thread(nullptr), {}, BPoint()});
		return true;
	}

private:
	Inbox* fInbox;
};

// wait_for_thread() under the watchdog.
bool thread_ends(thread_id thread)
{
	// Shared between this function and the detached thread: after a timeout the thread is still
	// waiting and will set the promise once this function has returned.
	auto ended = std::make_shared<std::promise<void>>();
	std::future<void> future = ended->get_future();
	std::thread([thread, ended] {
		status_t exitValue;
		wait_for_thread(thread, &exitValue);
		// The status of the wait is not looked at, so a thread that had already ended when the
		// wait began counts as ended too.
		ended->set_value();
	}).detach();
	return future.wait_for(kWatchdog) == std::future_status::ready;
}

bool quit(BWindow* window)
{
	// Read before the message is posted, since the window may have deleted itself by the time the
	// next line runs.
	thread_id thread = window->Thread();
	window->PostMessage(B_QUIT_REQUESTED);
	return thread_ends(thread);
}

// The window's client on the X server once it is mapped, or kNoWindow.
WindowId mapped_window(const char* title)
{
	WindowId window = kNoWindow;
	// Being found by title is not enough: a click or a measurement needs the window on the screen,
	// so the poll also waits until it is viewable.
	wait_until([&] {
		window = find_window(title);
		return window != kNoWindow && is_viewable(window);
	});
	return window;
}

struct Geometry {
	int x, y, width, height;
};

// The fields start at zero and stay so if the server no longer knows the window, which then fails
// the comparisons in a test.
Geometry geometry(WindowId window)
{
	Geometry found = {};
	content_geometry(window, &found.x, &found.y, &found.width, &found.height);
	return found;
}

bool focus(WindowId window)
{
	// The exit status is ignored on purpose of the poll below, which asks the server itself who
	// has the focus. Typed keys go to the focused window.
	run({"xdotool", "windowactivate", "--sync", std::to_string(window)});
	return wait_until([window] { return has_focus(window); });
}

// Runs a blocking call on a thread of its own; its result under the watchdog.
template<typename Result>
class Blocking {
public:
	explicit Blocking(std::function<Result()> call)
		:
		fResult(std::make_shared<std::promise<Result>>())
	{
		fFuture = fResult->get_future();
		// The thread holds its own copy of the call and a share of the promise, so a call that
		// outlasts the watchdog can still finish after this object is gone.
		std::thread([call, result = fResult] { result->set_value(call()); }).detach();
	}

	// Can succeed once, because taking the value empties the future. On a timeout *result is
	// untouched.
	bool Get(Result* result)
	{
		if (fFuture.wait_for(kWatchdog) != std::future_status::ready)
			return false;
		*result = fFuture.get();
		return true;
	}

private:
	std::shared_ptr<std::promise<Result>> fResult;
	std::future<Result> fFuture;
};

using InterfaceTest = XSessionTest;

TEST_F(InterfaceTest, ContentLandsAtTheFrameAndFrameFollowsIt)
{
	Inbox inbox;
	TestWindow* window = new TestWindow(BRect(300, 200, 545, 290), "frame test", &inbox);
	ASSERT_EQ(window->InitCheck(), B_OK);
	window->AddChild(new BView(BRect(0, 0, 400, 400), "main", B_FOLLOW_ALL, B_NAVIGABLE));
	window->Show();
	WindowId client = mapped_window("frame test");
	ASSERT_NE(client, kNoWindow);
	Geometry placed = geometry(client);
	EXPECT_EQ(placed.x, 300);
	EXPECT_EQ(placed.y, 200);
	// The edges of a BRect are inclusive: 300 to 545 is 246 pixels and 200 to 290 is 91.
	EXPECT_EQ(placed.width, 246);
	EXPECT_EQ(placed.height, 91);
	EXPECT_EQ(window->Frame(), BRect(300, 200, 545, 290));

	// Once Show() has started the window's thread, the window has to be locked for calls from this
	// one.
	window->Lock();
	window->MoveTo(40, 60);
	window->Unlock();
	EXPECT_TRUE(wait_until([&] { return geometry(client).x == 40 && geometry(client).y == 60; }));
	// The size is kept, so the right edge is 40 + 245 = 285 and the bottom edge 60 + 90 = 150.
	EXPECT_EQ(window->Frame(), BRect(40, 60, 285, 150));

	// A move by someone else: Frame() reports where the content went.
	ASSERT_EQ(run({"xdotool", "windowmove", "--sync", std::to_string(client), "500", "400"}), 0);
	// The content need not land exactly at (500, 400), since the window manager's frame can shift
	// it. What counts is that it moved and that Frame() agrees with the server.
	EXPECT_TRUE(wait_until([&] {
		Geometry moved = geometry(client);
		return moved.x != 40 && window->Frame().LeftTop() == BPoint(moved.x, moved.y);
	}));
	EXPECT_TRUE(quit(window));
}

TEST_F(InterfaceTest, HideUnmapsShowMapsAgainAndTheTitleChanges)
{
	Inbox inbox;
	TestWindow* window = new TestWindow(BRect(100, 100, 200, 150), "hide test", &inbox);
	window->Show();
	WindowId client = mapped_window("hide test");
	ASSERT_NE(client, kNoWindow);
	window->Lock();
	window->Hide();
	window->Unlock();
	// Asks for more than an unmapped window: while hidden, no window on the server may carry the
	// title.
	EXPECT_TRUE(wait_until([] { return find_window("hide test") == kNoWindow; }));
	window->Lock();
	window->SetTitle("shown again");
	window->Show();
	window->Unlock();
	// Looked up again by the new title, as the id found before Hide() need not be valid any more.
	client = mapped_window("shown again");
	ASSERT_NE(client, kNoWindow);
	EXPECT_EQ(geometry(client).x, 100);
	EXPECT_STREQ(window->Title(), "shown again");
	EXPECT_TRUE(quit(window));
}

TEST_F(InterfaceTest, CloseBoxAsksTheWindowAndQuitEndsIt)
{
	Inbox inbox;
	TestWindow* window = new TestWindow(BRect(100, 100, 200, 150), "close test", &inbox);
	window->Show();
	WindowId client = mapped_window("close test");
	ASSERT_NE(client, kNoWindow);
	// Taken while the window still exists; after the close request it may delete itself at any
	// moment, so the pointer is not used from there on.
	thread_id thread = window->Thread();
	request_close(client);
	Received received;
	ASSERT_TRUE(inbox.Take(&received));
	EXPECT_EQ(received.message.what, B_QUIT_REQUESTED);
	EXPECT_EQ(received.thread, thread);
	EXPECT_TRUE(thread_ends(thread));
	EXPECT_TRUE(wait_until([] { return find_window("close test") == kNoWindow; }));
}

// A window of two radio buttons, the first on, in a background view.
struct RadioWindow {
	// Builds the window without showing it, so that a test can first change values without a lock.
	// The pointers are valid until the window quits.
	explicit RadioWindow(Inbox* inbox)
	{
		window = new TestWindow(BRect(300, 200, 545, 290), "radio test", inbox);
		BView* background = new BView(BRect(0, 0, 400, 400), "main", B_FOLLOW_ALL, B_NAVIGABLE);
		first = new BRadioButton(BRect(5, 5, 120, 25), "first", "Correct/Add",
			new BMessage('rad1'), kFollowLeftTop, kControlFlags);
		second = new BRadioButton(BRect(5, 25, 120, 45), "second", "Correct, if present",
			new BMessage('rad2'), kFollowLeftTop, kControlFlags);
		background->AddChild(first, nullptr);
		background->AddChild(second, nullptr);
		window->AddChild(background, nullptr);
		first->SetValue(1);
	}

	TestWindow* window;
	BRadioButton* first;
	BRadioButton* second;
};

TEST_F(InterfaceTest, ClickedRadioButtonPostsToTheWindowThreadAndTurnsItsSiblingOff)
{
	Inbox inbox;
	RadioWindow radios(&inbox);
	EXPECT_EQ(radios.first->Value(), 1);
	// Without any click or display event, turning one button on has to turn its sibling off.
	radios.second->SetValue(1);
	EXPECT_EQ(radios.first->Value(), 0);
	radios.first->SetValue(1);
	radios.window->Show();
	WindowId client = mapped_window("radio test");
	ASSERT_NE(client, kNoWindow);
	Geometry placed = geometry(client);

	// (40, 35) in the content lies in the second button, which spans 5 to 120 across and 25 to 45
	// down.
	ASSERT_EQ(run({"xdotool", "mousemove", std::to_string(placed.x + 40),
		std::to_string(placed.y + 35), "click", "1"}), 0);
	Received received;
	ASSERT_TRUE(inbox.Take(&received));
	EXPECT_EQ(received.message.what, static_cast<uint32>('rad2'));
	EXPECT_EQ(received.thread, radios.window->Thread());
	// The values were read while the message was handled, so both buttons had changed before the
	// window heard of the click.
	EXPECT_EQ(received.values, (std::vector<int32>{0, 1}));
	EXPECT_TRUE(quit(radios.window));
}

TEST_F(InterfaceTest, TabMovesTheFocusAndSpacePressesTheControl)
{
	Inbox inbox;
	RadioWindow radios(&inbox);
	radios.window->Show();
	WindowId client = mapped_window("radio test");
	ASSERT_NE(client, kNoWindow);
	ASSERT_TRUE(focus(client));

	// One Tab has to bring the focus from the first button to the second; Space then does what a
	// click would.
	ASSERT_EQ(run({"xdotool", "key", "--clearmodifiers", "Tab", "space"}), 0);
	Received received;
	ASSERT_TRUE(inbox.Take(&received));
	EXPECT_EQ(received.message.what, static_cast<uint32>('rad2'));
	EXPECT_EQ(received.values, (std::vector<int32>{0, 1}));
	EXPECT_TRUE(quit(radios.window));
}

TEST_F(InterfaceTest, ButtonAndBoxShowTheirLabels)
{
	Inbox inbox;
	TestWindow* window = new TestWindow(BRect(300, 200, 545, 290), "box test", &inbox);
	BView* background = new BView(BRect(0, 0, 400, 400), "main", B_FOLLOW_ALL, B_NAVIGABLE);
	background->SetViewColor(rgb_color{216, 216, 216, 0});
	background->AddChild(new BButton(BRect(95, 60, 140, 85), "About", "About",
		new BMessage('abou'), kFollowLeftTop, kControlFlags), nullptr);
	BBox* box = new BBox(BRect(150, 5, 240, 85), "dropzone", kFollowLeftTop,
		B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP, B_FANCY_BORDER);
	box->SetLabel("dropzone");
	background->AddChild(box, nullptr);
	window->AddChild(background, nullptr);
	window->Show();
	WindowId client = mapped_window("box test");
	ASSERT_NE(client, kNoWindow);
	Geometry placed = geometry(client);

	// (117, 72) is the middle of the button, which spans 95 to 140 across and 60 to 85 down.
	ASSERT_EQ(run({"xdotool", "mousemove", std::to_string(placed.x + 117),
		std::to_string(placed.y + 72), "click", "1"}), 0);
	Received received;
	ASSERT_TRUE(inbox.Take(&received));
	EXPECT_EQ(received.message.what, static_cast<uint32>('abou'));
	EXPECT_STREQ(box->Label(), "dropzone");
	EXPECT_EQ(box->Border(), B_FANCY_BORDER);
	EXPECT_TRUE(quit(window));
}

// The caller deletes the menu. The items carry no message, so a choice shows in the result of Go()
// and in the item's mark.
BPopUpMenu* style_menu()
{
	BPopUpMenu* menu = new BPopUpMenu("CorrectionStyle", true, true, B_ITEMS_IN_COLUMN);
	for (const char* label : {"Correct/Add", "Correct existing", "Remove"})
		menu->AddItem(new BMenuItem(label, nullptr, 0, 0));
	return menu;
}

TEST_F(InterfaceTest, PopUpMenuOpensAtThePointAndReturnsTheItemClicked)
{
	BPopUpMenu* menu = style_menu();
	// With false as its last argument Go() returns when the menu has closed, so it gets its own
	// thread while this one plays the user.
	Blocking<BMenuItem*> chosen([menu] { return menu->Go(BPoint(400, 300), false, true, false); });
	WindowId popup = kNoWindow;
	ASSERT_TRUE(wait_until([&] { return (popup = find_popup()) != kNoWindow; }));
	Geometry placed = geometry(popup);
	EXPECT_EQ(placed.x, 400);
	EXPECT_EQ(placed.y, 300);

	// Five sixths of the height is the middle of the last of three rows: in a menu 60 pixels high
	// that is 50, within the row from 40 to 60.
	ASSERT_EQ(run({"xdotool", "mousemove", std::to_string(placed.x + placed.width / 2),
		std::to_string(placed.y + placed.height * 5 / 6), "click", "1"}), 0);
	BMenuItem* item = nullptr;
	ASSERT_TRUE(chosen.Get(&item));
	ASSERT_EQ(item, menu->ItemAt(2));
	EXPECT_STREQ(item->Label(), "Remove");
	EXPECT_TRUE(item->IsMarked());
	// Deleted after Get() has succeeded, because until then Go() is still using the menu on the
	// other thread.
	delete menu;
}

struct CloseCase {
	const char* name;
	std::vector<std::string> xdotool;
};

// GoogleTest finds this by the argument's type and prints the name in its reports instead of the
// raw bytes of the struct.
void PrintTo(const CloseCase& closeCase, std::ostream* out)
{
	*out << closeCase.name;
}

class PopUpMenuCloseTest : public InterfaceTest,
	public ::testing::WithParamInterface<CloseCase> {
};

TEST_P(PopUpMenuCloseTest, ClosingWithoutAChoiceReturnsNull)
{
	BPopUpMenu* menu = style_menu();
	Blocking<BMenuItem*> chosen([menu] { return menu->Go(BPoint(400, 300), false, true, false); });
	ASSERT_TRUE(wait_until([] { return find_popup() != kNoWindow; }));
	ASSERT_EQ(run(GetParam().xdotool), 0);
	// Starts as a real item, so that the null expected below must have come from Go().
	BMenuItem* item = menu->ItemAt(0);
	ASSERT_TRUE(chosen.Get(&item));
	EXPECT_EQ(item, nullptr);
	delete menu;
}

// The last argument makes the case's name part of the test's name, so names have to be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Ways, PopUpMenuCloseTest, ::testing::Values(
	CloseCase{"Escape", {"xdotool", "key", "Escape"}},
	CloseCase{"ClickOutside", {"xdotool", "mousemove", "20", "20", "click", "1"}}),
	[](const ::testing::TestParamInfo<CloseCase>& info) { return info.param.name; });

struct PlacementCase {
	const char* name;
	BPoint where;
};

void PrintTo(const PlacementCase& placementCase, std::ostream* out)
{
	*out << placementCase.name;
}

class PopUpMenuPlacementTest : public InterfaceTest,
	public ::testing::WithParamInterface<PlacementCase> {
};

// At the point where the menu fits; moved in from an edge it would cross,
// just as far as it has to.
TEST_P(PopUpMenuPlacementTest, OpensWhereItFitsOnTheScreen)
{
	const BPoint where = GetParam().where;
	BPopUpMenu* menu = style_menu();
	Blocking<BMenuItem*> chosen([menu, where] { return menu->Go(where, false, true, false); });
	WindowId popup = kNoWindow;
	ASSERT_TRUE(wait_until([&] { return (popup = find_popup()) != kNoWindow; }));
	Geometry placed = geometry(popup);
	// For a menu 150 pixels wide asked for at x = 1275, the limit is 1280 - 150 = 1130, and the
	// menu has to open there. At x = 400 the limit does not apply.
	EXPECT_EQ(placed.x, std::min(static_cast<int>(where.x), kScreenWidth - placed.width));
	EXPECT_EQ(placed.y, std::min(static_cast<int>(where.y), kScreenHeight - placed.height));
	ASSERT_EQ(run({"xdotool", "key", "Escape"}), 0);
	BMenuItem* item = menu->ItemAt(0);
	ASSERT_TRUE(chosen.Get(&item));
	EXPECT_EQ(item, nullptr);
	delete menu;
}

INSTANTIATE_TEST_SUITE_P(Points, PopUpMenuPlacementTest, ::testing::Values(
	PlacementCase{"Inside", BPoint(400, 300)},
	PlacementCase{"NearTheRightEdge", BPoint(kScreenWidth - 5, 300)},
	PlacementCase{"NearTheBottomEdge", BPoint(400, kScreenHeight - 4)},
	PlacementCase{"NearTheBottomRightCorner", BPoint(kScreenWidth - 5, kScreenHeight - 4)}),
	[](const ::testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

// The menu as it shows at (400, 300), with the pointer away from it so that
// no item is highlighted; closed again with Escape.
bool shoot_menu(BPopUpMenu* menu, Image* shot)
{
	if (run({"xdotool", "mousemove", "20", std::to_string(kScreenHeight - 20)}) != 0)
		return false;
	Blocking<BMenuItem*> chosen([menu] { return menu->Go(BPoint(400, 300), false, true, false); });
	WindowId popup = kNoWindow;
	// Two waits, because a window can be mapped before it is painted: first for the pop-up to
	// exist, then for a picture of it that has ink.
	bool shown = wait_until([&] { return (popup = find_popup()) != kNoWindow; })
		&& wait_until([&] { return capture(popup, shot) && !ink_in(*shot, 0, 0, shot->width,
			shot->height).Empty(); });
	run({"xdotool", "key", "Escape"});
	BMenuItem* item = nullptr;
	// Get() stands first so that it waits for the menu to close even when no picture was taken;
	// the caller deletes the menu afterwards.
	return chosen.Get(&item) && shown;
}

// The ink of each of the style menu's three rows, inside the menu's border.
std::vector<InkBox> row_inks(const Image& shot)
{
	constexpr int kBorder = 3;
	// A picture 66 pixels high gives bands of (66 - 6) / 3 = 20, so the rows cover 3 to 22, 23 to
	// 42 and 43 to 62. A remainder of the division is left at the bottom.
	const int band = (shot.height - 2 * kBorder) / 3;
	std::vector<InkBox> rows;
	for (int row = 0; row < 3; row++) {
		rows.push_back(ink_in(shot, kBorder, kBorder + row * band, shot.width - kBorder - 1,
			kBorder + (row + 1) * band - 1));
	}
	return rows;
}

TEST_F(InterfaceTest, OnlyTheMarkedItemShowsAMark)
{
	BPopUpMenu* menu = style_menu();
	menu->ItemAt(1)->SetMarked(true);
	Image shot;
	ASSERT_TRUE(shoot_menu(menu, &shot));
	std::vector<InkBox> rows = row_inks(shot);
	for (const InkBox& row : rows)
		ASSERT_FALSE(row.Empty());
	// The others' labels start in one column; the mark stands before it.
	EXPECT_LE(std::abs(rows[0].left - rows[2].left), 2);
	// The marked row's ink has to begin at least five pixels before the labels of the other two.
	EXPECT_LT(rows[1].left, std::min(rows[0].left, rows[2].left) - 4);
	// Before their labels the other rows are the menu's background alone.
	for (int row : {0, 2}) {
		// Compares exact colours along a line, since ink_in() would overlook a mark in a pale
		// colour. The column just before the label is left out, as smoothed letters may tint it.
		for (int y = rows[row].top; y <= rows[row].bottom; y++) {
			for (int x = 4; x < rows[row].left - 1; x++)
				ASSERT_EQ(shot.At(x, y), shot.At(4, y)) << "row " << row << " at " << x << ", " << y;
		}
	}
	delete menu;
}

TEST_F(InterfaceTest, ARadioMenuWithNothingMarkedShowsNoMarks)
{
	BPopUpMenu* radio = style_menu();
	BPopUpMenu* plain = style_menu();
	// The one difference between the two menus; with nothing marked it must not show in any pixel.
	plain->SetRadioMode(false);
	Image radioShot, plainShot;
	ASSERT_TRUE(shoot_menu(radio, &radioShot));
	ASSERT_TRUE(shoot_menu(plain, &plainShot));
	EXPECT_EQ(radioShot.width, plainShot.width);
	EXPECT_EQ(radioShot.height, plainShot.height);
	// Compared inside EXPECT_TRUE so that a failure does not print both pixel lists.
	EXPECT_TRUE(radioShot.pixels == plainShot.pixels);
	delete radio;
	delete plain;
}

struct AlertCase {
	const char* name;
	// What the user does, given the alert's content area.
	std::function<std::vector<std::string>(const Geometry&)> xdotool;
	// The index of the button: 0 for "Homepage", 1 for "Godspeed".
	int32 expected;
	alert_type type = B_INFO_ALERT;
};

// Turns key names into a command that ignores where the alert stands: {"Tab", "space"} becomes
// "xdotool key Tab space".
std::function<std::vector<std::string>(const Geometry&)> keys(std::vector<std::string> names)
{
	names.insert(names.begin(), {"xdotool", "key"});
	return [names](const Geometry&) { return names; };
}

void PrintTo(const AlertCase& alertCase, std::ostream* out)
{
	*out << alertCase.name;
}

class AlertTest : public InterfaceTest, public ::testing::WithParamInterface<AlertCase> {
};

TEST_P(AlertTest, GoReturnsTheIndexOfTheButtonPressed)
{
	// Copied so that the lambda, which may outlast the test after a timeout, does not depend on
	// the test's parameter.
	const alert_type type = GetParam().type;
	Blocking<int32> pressed([type] {
		BAlert* alert = new BAlert("alert test", "This is Tailwright\n\nhomepage: example.org",
			"Homepage", "Godspeed", nullptr, B_WIDTH_AS_USUAL, type);
		return alert->Go();
	});
	WindowId client = mapped_window("alert test");
	ASSERT_NE(client, kNoWindow);
	ASSERT_TRUE(focus(client));
	ASSERT_EQ(run(GetParam().xdotool(geometry(client))), 0);
	// Matches neither button, so a result that was not written cannot pass for an answer.
	int32 index = -2;
	ASSERT_TRUE(pressed.Get(&index));
	EXPECT_EQ(index, GetParam().expected);
	EXPECT_TRUE(wait_until([] { return find_window("alert test") == kNoWindow; }));
}

// The last button stands in the alert's right-bottom corner.
INSTANTIATE_TEST_SUITE_P(Ways, AlertTest, ::testing::Values(
	AlertCase{"ClickLastButton", [](const Geometry& alert) {
		// Twenty pixels in from the right and bottom edges, which falls on the last button.
		return std::vector<std::string>{"xdotool", "mousemove",
			std::to_string(alert.x + alert.width - 20), std::to_string(alert.y + alert.height - 20),
			"click", "1"};
	}, 1},
	AlertCase{"ReturnPressesTheLast", [](const Geometry&) {
		return std::vector<std::string>{"xdotool", "key", "Return"};
	}, 1},
	AlertCase{"TabThenSpacePressesTheFirst", [](const Geometry&) {
		return std::vector<std::string>{"xdotool", "key", "Tab", "space"};
	}, 0},
	// Return presses the button that has the focus, not the default.
	AlertCase{"TabThenReturnPressesTheFirst", [](const Geometry&) {
		return std::vector<std::string>{"xdotool", "key", "Tab", "Return"};
	}, 0},
	// Tab and Shift+Tab go round the buttons.
	AlertCase{"TabTwiceComesBackToTheLast", keys({"Tab", "Tab", "space"}), 1},
	AlertCase{"ShiftTabGoesBackToTheFirst", keys({"shift+Tab", "space"}), 0},
	AlertCase{"ShiftTabTwiceComesBackToTheLast", keys({"shift+Tab", "shift+Tab", "space"}), 1},
	AlertCase{"EscapeAnswersAsTheLastOfAnAlertThatInforms", keys({"Escape"}), 1},
	AlertCase{"EscapeAnswersAsTheLastWhereverTheFocusIs", keys({"Tab", "Escape"}), 1},
	AlertCase{"EscapeAnswersAsTheFirstOfAnAlertThatStops", keys({"Escape"}), 0, B_STOP_ALERT},
	AlertCase{"EscapeAnswersAsTheFirstOfAnAlertThatWarns", keys({"Escape"}), 0, B_WARNING_ALERT}),
	[](const ::testing::TestParamInfo<AlertCase>& info) { return info.param.name; });

TEST_F(InterfaceTest, WindowOffEveryScreenIsNeverMappedAndReadsThePointer)
{
	ASSERT_EQ(run({"xdotool", "mousemove", "400", "300"}), 0);
	Inbox inbox;
	// The frame lies wholly left of and above the screen, whose corner is (0, 0).
	TestWindow* window = new TestWindow(BRect(-100, -100, -80, -89), "mouse test", &inbox);
	BView* view = new BView(BRect(0, 0, 100, 100), "mouseView", B_FOLLOW_ALL, B_NAVIGABLE);
	window->AddChild(view, nullptr);
	BPoint where;
	// A value that cannot be mistaken for the expected 0, so the check shows that GetMouse() wrote
	// it.
	uint32 buttons = 99;
	view->GetMouse(&where, &buttons, true);
	// The view's origin is at (-100, -100) on the screen, so the pointer at (400, 300) is 400 +
	// 100 = 500 across and 300 + 100 = 400 down.
	EXPECT_EQ(where, BPoint(500, 400));
	EXPECT_EQ(buttons, 0u);
	window->ConvertToScreen(&where);
	EXPECT_EQ(where, BPoint(400, 300));

	window->Show();
	ASSERT_EQ(run({"xdotool", "mousemove", "123", "456"}), 0);
	// Once the window runs, the pointer is read by the window's own thread; before Show() the
	// test's thread did it directly.
	window->PostMessage(kReportMouse);
	Received received;
	ASSERT_TRUE(inbox.Take(&received));
	EXPECT_EQ(received.mouse, BPoint(123, 456));
	// The display thread has handled Show() before that GetMouse().
	EXPECT_EQ(find_window("mouse test"), kNoWindow);

	// Moved onto the screen, the window appears there.
	window->Lock();
	window->MoveTo(100, 120);
	window->Unlock();
	WindowId client = mapped_window("mouse test");
	ASSERT_NE(client, kNoWindow);
	EXPECT_EQ(geometry(client).x, 100);
	EXPECT_EQ(geometry(client).y, 120);
	EXPECT_TRUE(quit(window));
}

std::string temp_directory()
{
	// A writable array and not a pointer to a literal, because mkdtemp() puts the chosen name into
	// it.
	char pattern[] = "/tmp/interface_test-XXXXXX";
	const char* made = mkdtemp(pattern);
	return made != nullptr ? made : "";
}

TEST_F(InterfaceTest, DroppedFilesArriveAsRefs)
{
	const std::string directory = temp_directory();
	ASSERT_FALSE(directory.empty());
	std::vector<std::string> paths;
	// A space, bytes outside ASCII, a percent sign and a hash all have to be escaped in a URI, so
	// the names test encoding and decoding together.
	for (const char* name : {"plain.txt", "with space.png", "\xc3\xbcmlaut 100%#.jpg"}) {
		paths.push_back(directory + "/" + name);
		std::ofstream(paths.back()) << "x";
	}
	Inbox inbox;
	TestWindow* window = new TestWindow(BRect(300, 200, 545, 290), "drop test", &inbox);
	BView* background = new BView(BRect(0, 0, 400, 400), "main", B_FOLLOW_ALL, B_NAVIGABLE);
	background->AddChild(new BBox(BRect(150, 5, 240, 85), "dropzone"), nullptr);
	window->AddChild(background, nullptr);
	window->Show();
	WindowId client = mapped_window("drop test");
	ASSERT_NE(client, kNoWindow);
	Geometry placed = geometry(client);

	// (190, 45) lies inside the box, which spans 150 to 240 across and 5 to 85 down.
	std::vector<std::string> drag = {TEST_BIN_DIR "/xdnd-drag",
		std::to_string(placed.x + 190), std::to_string(placed.y + 45)};
	drag.insert(drag.end(), paths.begin(), paths.end());
	EXPECT_EQ(run(drag), 0);
	Received received;
	ASSERT_TRUE(inbox.Take(&received));
	EXPECT_EQ(received.message.what, B_SIMPLE_DATA);
	EXPECT_EQ(received.thread, window->Thread());
	std::vector<std::string> dropped;
	entry_ref ref;
	// FindRef() fails at the first index past the end, which stops the loop; the comparison below
	// also checks the order of the files.
	for (int32 i = 0; received.message.FindRef("refs", i, &ref) == B_OK; i++)
		dropped.push_back(BPath(&ref).Path());
	EXPECT_EQ(dropped, paths);
	EXPECT_TRUE(quit(window));
	std::filesystem::remove_all(directory);
}

TEST(InterfaceWithoutDisplay, WindowsMenusAndAlertsFailCleanly)
{
	// This style runs the test's binary anew for the child, so no threads or X connection of
	// earlier tests are carried into it.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// The statement runs in the child, so removing DISPLAY does not disturb this process. Its
	// checks are gathered in one flag, which reaches the parent as the exit status.
	EXPECT_EXIT({
		unsetenv("DISPLAY");
		bool fine = display_status() == B_NO_INIT;
		BWindow* window = new BWindow(BRect(10, 10, 50, 50), "none", B_TITLED_WINDOW,
			kWindowFlags);
		fine = fine && window->InitCheck() == B_NO_INIT;
		window->Show();
		fine = fine && quit(window);
		BPopUpMenu* menu = style_menu();
		fine = fine && menu->Go(BPoint(10, 10), false, true, false) == nullptr;
		delete menu;
		fine = fine && (new BAlert("none", "text", "OK"))->Go() == B_ERROR;
		std::exit(fine ? 0 : 1);
	}, ::testing::ExitedWithCode(0), "");
}

// A null pointer stands for a setting that is absent, as distinct from an empty one.
struct ScaleCase {
	const char* name;
	const char* resources;
	const char* gdkScale;
	float scale;
};

void PrintTo(const ScaleCase& scaleCase, std::ostream* out)
{
	*out << scaleCase.name;
}

class ScreenScaleTest : public ::testing::TestWithParam<ScaleCase> {
};

// The scale is the resolution divided by 96, times the GDK factor: 144 / 96 = 1.5, and with a
// factor of 2 it is 3.
TEST_P(ScreenScaleTest, ComesFromXftDpiTimesGdkScale)
{
	EXPECT_FLOAT_EQ(screen_scale(GetParam().resources, GetParam().gdkScale), GetParam().scale);
}

// Input that cannot be used counts as a factor of 1, as does a resolution below 96, so the scale
// does not shrink the interface. A resolution that is too high is cut to kLargestScale, whereas a
// GDK factor that is too large is ignored.
INSTANTIATE_TEST_SUITE_P(Settings, ScreenScaleTest, ::testing::Values(
	ScaleCase{"Nothing", nullptr, nullptr, 1},
	ScaleCase{"NinetySix", "Xft.dpi:\t96\n", nullptr, 1},
	ScaleCase{"Double", "Xft.dpi:\t192\n", nullptr, 2},
	ScaleCase{"Fractional", "Xft.dpi:\t144\n", nullptr, 1.5},
	ScaleCase{"FractionalNumber", "Xft.dpi: 120.0\n", nullptr, 1.25},
	ScaleCase{"AmongOthers", "Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n", nullptr, 2},
	ScaleCase{"LastOneCounts", "Xft.dpi:\t144\nXft.dpi:\t192", nullptr, 2},
	ScaleCase{"OtherResourceNamesDpi", "Xft.dpiX:\t192\nfoo.Xft.dpi:\t192\n", nullptr, 1},
	ScaleCase{"BelowNinetySix", "Xft.dpi:\t72\n", nullptr, 1},
	ScaleCase{"NoNumber", "Xft.dpi:\tlarge\n", nullptr, 1},
	ScaleCase{"TrailingText", "Xft.dpi:\t192dpi\n", nullptr, 1},
	ScaleCase{"Negative", "Xft.dpi:\t-192\n", nullptr, 1},
	ScaleCase{"Huge", "Xft.dpi:\t96000\n", nullptr, kLargestScale},
	ScaleCase{"GdkScale", nullptr, "2", 2},
	ScaleCase{"Both", "Xft.dpi:\t144\n", "2", 3},
	ScaleCase{"GdkScaleNotWhole", nullptr, "1.5", 1},
	ScaleCase{"GdkScaleZero", nullptr, "0", 1},
	ScaleCase{"GdkScaleText", nullptr, "two", 1},
	ScaleCase{"GdkScaleEmpty", nullptr, "", 1},
	ScaleCase{"GdkScaleTooLarge", nullptr, "64", 1}),
	[](const ::testing::TestParamInfo<ScaleCase>& info) { return info.param.name; });

struct UriListCase {
	const char* name;
	std::string list;
	std::vector<std::string> paths;
};

void PrintTo(const UriListCase& uriListCase, std::ostream* out)
{
	*out << uriListCase.name;
}

class UriListTest : public ::testing::TestWithParam<UriListCase> {
};

TEST_P(UriListTest, GivesTheLocalFiles)
{
	const std::string& list = GetParam().list;
	// The length is passed along because some lists contain zero bytes. "myhost" plays the
	// machine's own name, which a URI may give as its host.
	EXPECT_EQ(parse_uri_list(list.data(), list.size(), "myhost"), GetParam().paths);
}

// A bad entry is dropped by itself and the good ones around it are kept in order. The list with
// control bytes states its length, 34, because its zero byte would otherwise end the string early.
INSTANTIATE_TEST_SUITE_P(Lists, UriListTest, ::testing::Values(
	UriListCase{"EmptyHost", "file:///tmp/a.txt\r\n", {"/tmp/a.txt"}},
	UriListCase{"Localhost", "file://localhost/tmp/a.txt\r\n", {"/tmp/a.txt"}},
	UriListCase{"OwnHostAnyCase", "file://MyHost/tmp/a\r\n", {"/tmp/a"}},
	UriListCase{"NoAuthority", "file:/tmp/a\r\n", {"/tmp/a"}},
	UriListCase{"SchemeAnyCase", "FILE:///tmp/a\r\n", {"/tmp/a"}},
	UriListCase{"PercentDecoded", "file:///tmp/with%20space/%C3%BC%25%23x\r\n",
		{"/tmp/with space/\xc3\xbc%#x"}},
	UriListCase{"SeveralInOrder", "file:///a\r\nfile:///b\r\nfile:///c\r\n", {"/a", "/b", "/c"}},
	UriListCase{"BareLineFeedsAndNoFinalEnd", "file:///a\nfile:///b", {"/a", "/b"}},
	UriListCase{"CommentsAndBlankLines", "# from a file manager\r\n\r\nfile:///a\r\n", {"/a"}},
	UriListCase{"OtherHostIgnored", "file://elsewhere/tmp/a\r\nfile:///b\r\n", {"/b"}},
	UriListCase{"OtherSchemesIgnored",
		"http://example.org/a\r\nsmb://server/share/b\r\ntrash:///c\r\nfile:///d\r\n", {"/d"}},
	UriListCase{"BrokenEscapesIgnored", "file:///a%2\r\nfile:///b%zz\r\nfile:///c%\r\n", {}},
	UriListCase{"EncodedNulIgnored", "file:///a%00b\r\n", {}},
	UriListCase{"ControlBytesIgnored", std::string("file:///a\0b\r\nfile:///c\x01\r\nfile:///d", 34),
		{"/d"}},
	UriListCase{"RelativeIgnored", "file:a\r\nfile://\r\nfile://host\r\nfile:\r\n", {}},
	UriListCase{"Garbage", std::string("\x00\xff\r\r\n%%%\nfile\n:\n", 17), {}}),
	[](const ::testing::TestParamInfo<UriListCase>& info) { return info.param.name; });

TEST(UriList, NullBytesGiveNothing)
{
	// The null pointer has to be noticed in spite of a length of 10.
	EXPECT_TRUE(parse_uri_list(nullptr, 10, nullptr).empty());
	const char list[] = "file://localhost/a\r\n";
	// Without a host name of its own the parser still takes "localhost" as local. One is
	// subtracted from the size to leave out the literal's closing zero byte.
	EXPECT_EQ(parse_uri_list(list, sizeof(list) - 1, nullptr), (std::vector<std::string>{"/a"}));
}

}  // namespace
