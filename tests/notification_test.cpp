// A job's notification on a desktop: each test has a session bus of its own
// with a monitor on it, and where it needs one a real notification server
// (dunst) on the private X server, whose own notifications last a second.
// What the job sent is read off the monitor, actions are chosen from
// dunst's own menu, and no helper of ours is left when the bus is gone.
#include "HeldJob.h"
#include "TestFiles.h"
#include "gui/DesktopBus.h"
#include "gui/XSessionTest.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

using namespace testing_files;

namespace {

const std::string kNoType = "file.GetAttrInfo(BEOS:TYPE)B_ENTRY_NOT_FOUND \n";
const std::string kArrow = " \xE2\x86\x92 ";
const std::string kService = "string \"org.freedesktop.Notifications\"";
const std::vector<std::string> kUndoAndDetails = {"undo", "Undo", "details", "Details"};

bool Installed(const char* program)
{
	return RunShell(std::string("command -v ") + program + " >/dev/null && echo yes") == "yes\n";
}

// The lines of a text.
std::vector<std::string> Lines(const std::string& text)
{
	std::vector<std::string> lines;
	size_t start = 0;
	for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
		lines.push_back(text.substr(start, end - start));
	lines.push_back(text.substr(start));
	return lines;
}

// Whether a process maps a library.
bool Maps(pid_t pid, const std::string& library)
{
	return ReadFile("/proc/" + std::to_string(pid) + "/maps").find("/" + library)
		!= std::string::npos;
}

class NotificationTest : public XSessionTest {
protected:
	void SetUp() override
	{
		XSessionTest::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		for (const char* program : {"dbus-daemon", "dbus-monitor", "dbus-send", "dunst", "dunstctl"}) {
			if (!Installed(program))
				GTEST_SKIP() << program << " is not installed";
		}
		fBus = std::make_unique<DesktopBus>(fBusDirectory.Path());
		std::string error;
		ASSERT_TRUE(fBus->Start(&error, Activatable())) << error;
		fAddress = fBus->Address();
		fVariable = fBus->Variable();
	}

	void TearDown() override
	{
		if (fBus == nullptr)
			return;
		fBus.reset();
		// Without its bus a helper has nobody to wait for.
		EXPECT_TRUE(xsession::wait_until([this] { return Helpers().empty(); }))
			<< "a helper outlived its bus";
	}

	virtual bool Activatable() const { return false; }

	void StartServer()
	{
		std::string error;
		ASSERT_TRUE(fBus->StartNotificationServer(&error)) << error;
	}

	// The programs have no display, a desktop's bus, and state and settings
	// of their own.
	std::vector<std::string> Environment(bool withBus = true) const
	{
		return {"DISPLAY", "WAYLAND_DISPLAY",
			withBus ? fVariable : std::string("DBUS_SESSION_BUS_ADDRESS"),
			"XDG_CONFIG_HOME=" + fSettings.Path(), "XDG_STATE_HOME=" + fState.Path(),
			"XDG_RUNTIME_DIR=" + fRuntime.Path()};
	}

	ProgramRun AddonHost(const std::vector<std::string>& files, bool withBus = true,
		const std::vector<std::string>& moreEnvironment = {})
	{
		std::vector<std::string> argv = {TEST_HELPER_DIR "/addon-host",
			TEST_HELPER_DIR "/" TEST_ADDON_NAME};
		argv.insert(argv.end(), files.begin(), files.end());
		std::vector<std::string> environment = Environment(withBus);
		environment.insert(environment.end(), moreEnvironment.begin(), moreEnvironment.end());
		return RunProgram(argv, environment);
	}

	ProgramRun Undo() { return RunProgram({TEST_BIN_DIR "/tailwright-undo"}, Environment(false)); }

	// Helpers on the bus, also once it is gone.
	std::vector<pid_t> Helpers() const { return DesktopBus::HelpersOn(fAddress); }

	std::vector<DesktopBus::Notification> WaitForNotifications(size_t count)
	{
		std::vector<DesktopBus::Notification> notifications;
		xsession::wait_until([&] {
			notifications = fBus->Notifications();
			return notifications.size() >= count;
		});
		return notifications;
	}

	// Two files the job renames.
	std::vector<std::string> TwoMisnamedFiles()
	{
		WriteFile(fFiles / "photo.jpeg", JpegBytes());
		WriteFile(fFiles / "scan", PdfBytes());
		return {fFiles / "photo.jpeg", fFiles / "scan"};
	}

	ScratchDirectory fBusDirectory;
	ScratchDirectory fFiles;
	ScratchDirectory fSettings;
	ScratchDirectory fState;
	ScratchDirectory fRuntime;
	std::unique_ptr<DesktopBus> fBus;
	std::string fAddress;
	std::string fVariable;
};

// The files of a job that does a bit of everything, in its order.
std::vector<std::string> MixedJob(const ScratchDirectory& directory)
{
	WriteFile(directory / "photo.jpeg", JpegBytes());
	WriteFile(directory / "scan", PdfBytes());
	WriteFile(directory / "holiday.jpg", PngBytes());
	WriteFile(directory / "fits.pdf", PdfBytes());
	WriteFile(directory / "notes.txt", PlainTextBytes());
	WriteFile(directory / "empty", "");
	WriteFile(directory / "taken.jpeg", JpegBytes());
	WriteFile(directory / "taken.jpg", "somebody's");
	mkdir((directory / "Pictures").c_str(), 0700);
	WriteFile(directory / "late.jpeg", JpegBytes());
	return {directory / "photo.jpeg", directory / "scan", directory / "holiday.jpg",
		directory / "fits.pdf", directory / "notes.txt", directory / "empty",
		directory / "taken.jpeg", directory / "Pictures", directory / "late.jpeg"};
}

TEST_F(NotificationTest, AJobFromTheDesktopSaysWhatItDid)
{
	StartServer();
	ProgramRun run = AddonHost(MixedJob(fFiles));
	std::vector<DesktopBus::Notification> notifications = WaitForNotifications(1);
	ASSERT_EQ(notifications.size(), 1u) << fBus->Monitored();
	const DesktopBus::Notification& shown = notifications[0];
	EXPECT_EQ(shown.replaces, 0u);
	// fits.pdf, and notes.txt: text under a name of text.
	EXPECT_EQ(shown.summary, "3 renamed, 2 already right, 4 not renamed");
	EXPECT_EQ(shown.body,
		"photo.jpeg" + kArrow + "photo.jpg\n"
		"scan" + kArrow + "scan.pdf\n"
		"holiday.jpg" + kArrow + "holiday.png\n"
		"empty is empty, nothing to tell its type by\n"
		"taken.jpeg: a file named taken.jpg is already there\n"
		"Pictures is a folder\n"
		"late.jpeg was not reached: the job stopped at Pictures\n"
		"Later: tailwright-undo 1 takes it back");
	EXPECT_EQ(shown.actions, kUndoAndDetails);
	// Resident: it stays until it is dismissed.
	EXPECT_EQ(shown.expireTimeout, 0);
	EXPECT_TRUE(shown.resident);
	EXPECT_EQ(shown.progress, -1);
	EXPECT_EQ(fFiles.Names(), (std::vector<std::string>{"Pictures", "empty", "fits.pdf",
		"holiday.png", "late.jpeg", "notes.txt", "photo.jpg", "scan.pdf", "taken.jpeg",
		"taken.jpg"}));

	// What the job said is what it says without a desktop.
	ScratchDirectory again;
	ProgramRun withoutBus = AddonHost(MixedJob(again), false);
	EXPECT_EQ(run.out, withoutBus.out);
	EXPECT_EQ(run.err, withoutBus.err);

	// Dismissed, the notification takes nothing back, and its helper ends:
	// nothing answers a closed notification.
	ASSERT_TRUE(fBus->CloseAll());
	EXPECT_TRUE(xsession::wait_until([this] { return Helpers().empty(); }));
	EXPECT_EQ(fBus->Notifications().size(), 1u);
	EXPECT_TRUE(Exists(fFiles / "photo.jpg"));
}

TEST_F(NotificationTest, ItOutlastsTheServersTimeoutAndItsUndoWorksThen)
{
	StartServer();
	AddonHost(TwoMisnamedFiles());
	ASSERT_EQ(WaitForNotifications(1).size(), 1u) << fBus->Monitored();
	std::this_thread::sleep_for(std::chrono::seconds(3 * DesktopBus::kServerTimeout));
	EXPECT_EQ(fBus->Displayed(), 1);

	ASSERT_TRUE(fBus->ChooseUndo());
	EXPECT_TRUE(xsession::wait_until([this] {
		return fFiles.Names() == std::vector<std::string>{"photo.jpeg", "scan"};
	})) << fBus->Monitored();
	// Its answer is no longer resident: it goes by the server's timeout.
	std::vector<DesktopBus::Notification> notifications = WaitForNotifications(2);
	ASSERT_EQ(notifications.size(), 2u);
	EXPECT_EQ(notifications[1].expireTimeout, -1);
	EXPECT_FALSE(notifications[1].resident);
	EXPECT_TRUE(xsession::wait_until([this] { return fBus->Displayed() == 0; }));
	EXPECT_TRUE(xsession::wait_until([this] { return Helpers().empty(); }));
}

TEST_F(NotificationTest, UndoChosenOnTheServerPutsTheFilesBack)
{
	StartServer();
	AddonHost(TwoMisnamedFiles());
	std::vector<DesktopBus::Notification> notifications = WaitForNotifications(1);
	ASSERT_EQ(notifications.size(), 1u) << fBus->Monitored();
	ASSERT_EQ(fFiles.Names(), (std::vector<std::string>{"photo.jpg", "scan.pdf"}));

	ASSERT_TRUE(fBus->ChooseUndo());
	EXPECT_TRUE(xsession::wait_until([this] {
		return fFiles.Names() == std::vector<std::string>{"photo.jpeg", "scan"};
	})) << fBus->Monitored();
	notifications = WaitForNotifications(2);
	ASSERT_EQ(notifications.size(), 2u);
	const DesktopBus::Notification& answer = notifications[1];
	EXPECT_EQ(answer.replaces, notifications[0].id) << "in the place of the first";
	EXPECT_NE(answer.replaces, 0u);
	EXPECT_EQ(answer.summary, "Put back 2 files");
	EXPECT_EQ(answer.body, "scan.pdf" + kArrow + "scan\nphoto.jpg" + kArrow + "photo.jpeg");
	EXPECT_TRUE(answer.actions.empty());
	EXPECT_TRUE(xsession::wait_until([this] { return Helpers().empty(); }));

	// Taken back once: the command refuses it now.
	ProgramRun undo = Undo();
	EXPECT_EQ(undo.exitStatus, 1);
	EXPECT_NE(undo.err.find("was taken back already"), std::string::npos) << undo.err;
}

// dunst drops the actions of a notification once it is closed: shown
// again from its history it offers none. The line it ends with names the
// command that takes the job back all the same.
TEST_F(NotificationTest, DismissedTheCommandItNamesTakesTheJobBack)
{
	StartServer();
	AddonHost(TwoMisnamedFiles());
	std::vector<DesktopBus::Notification> notifications = WaitForNotifications(1);
	ASSERT_EQ(notifications.size(), 1u) << fBus->Monitored();
	ASSERT_TRUE(fBus->CloseAll());
	EXPECT_TRUE(xsession::wait_until([this] { return Helpers().empty(); }));

	ASSERT_TRUE(fBus->HistoryPop());
	EXPECT_TRUE(xsession::wait_until([this] { return fBus->Displayed() == 1; }));
	ASSERT_TRUE(fBus->ChooseUndo());
	std::this_thread::sleep_for(std::chrono::milliseconds(500));
	EXPECT_EQ(fBus->Offered(), "");
	EXPECT_EQ(fFiles.Names(), (std::vector<std::string>{"photo.jpg", "scan.pdf"}));

	EXPECT_EQ(Lines(notifications[0].body).back(), "Later: tailwright-undo 1 takes it back");
	ProgramRun undo = Undo();
	EXPECT_EQ(undo.exitStatus, 0) << undo.err;
	EXPECT_EQ(fFiles.Names(), (std::vector<std::string>{"photo.jpeg", "scan"}));
}

// A tree built for tests lets the helper's time run out at once.
TEST_F(NotificationTest, OnceItsTimeIsUpItsActionsGo)
{
	StartServer();
	AddonHost(TwoMisnamedFiles(), true, {"TAILWRIGHT_NOTICE_LIFETIME=1"});
	std::vector<DesktopBus::Notification> notifications = WaitForNotifications(2);
	ASSERT_EQ(notifications.size(), 2u) << fBus->Monitored();
	EXPECT_TRUE(xsession::wait_until([this] { return Helpers().empty(); }));
	const DesktopBus::Notification& retired = notifications[1];
	EXPECT_EQ(retired.replaces, notifications[0].id);
	EXPECT_TRUE(retired.actions.empty());
	EXPECT_EQ(retired.summary, notifications[0].summary);
	EXPECT_EQ(retired.body, notifications[0].body);
	EXPECT_EQ(retired.expireTimeout, 0);
	EXPECT_EQ(fBus->Displayed(), 1);
	EXPECT_EQ(fFiles.Names(), (std::vector<std::string>{"photo.jpg", "scan.pdf"}));
}

TEST_F(NotificationTest, DetailsOpensTheWholeReport)
{
	StartServer();
	ScratchDirectory viewer;
	const std::string record = viewer / "opened";
	WriteFile(viewer / "xdg-open", "#!/bin/sh\ncp \"$1\" " + record + ".part\n"
		"printf '%s' \"$1\" > " + record + ".path\nmv " + record + ".part " + record + "\n");
	chmod((viewer / "xdg-open").c_str(), 0755);
	WriteFile(fFiles / "photo.jpeg", JpegBytes());
	WriteFile(fFiles / "fits.pdf", PdfBytes());
	WriteFile(fFiles / "empty", "");
	AddonHost({fFiles / "photo.jpeg", fFiles / "fits.pdf", fFiles / "empty"}, true,
		{"PATH=" + viewer.Path() + ":/usr/bin:/bin"});
	ASSERT_EQ(WaitForNotifications(1).size(), 1u) << fBus->Monitored();

	ASSERT_TRUE(fBus->Choose("Details"));
	ASSERT_TRUE(xsession::wait_until([&] { return Exists(record); }));
	const std::string path = ReadFile(record + ".path");
	EXPECT_EQ(path.compare(0, (fState / "tailwright/reports/").size(),
		fState / "tailwright/reports/"), 0) << path;
	EXPECT_EQ(path.substr(path.size() - 4), ".txt");
	std::vector<std::string> lines = Lines(ReadFile(record));
	ASSERT_FALSE(lines.empty());
	EXPECT_EQ(lines[0].compare(0, 12, "Tailwright, "), 0) << lines[0];
	EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()),
		(std::vector<std::string>{"1 renamed, 1 already right, 1 not renamed", "",
			"In " + fFiles.Path() + ":", "  photo.jpeg" + kArrow + "photo.jpg",
			"  fits.pdf already has the right name",
			"  empty is empty, nothing to tell its type by", ""}));

	// It still answers: the report was no end of it.
	ASSERT_FALSE(Helpers().empty());
	ASSERT_TRUE(fBus->ChooseUndo());
	EXPECT_TRUE(xsession::wait_until([this] {
		return fFiles.Names() == std::vector<std::string>{"empty", "fits.pdf", "photo.jpeg"};
	}));
}

// Far more files than a notification names: the counts, ten names, how many
// more, and the command's line.
TEST_F(NotificationTest, ALargeJobSaysItShort)
{
	StartServer();
	std::vector<std::string> files;
	for (int i = 0; i < 25; i++) {
		files.push_back(fFiles / ("photo" + std::to_string(100 + i) + ".jpeg"));
		WriteFile(files.back(), JpegBytes());
	}
	mkdir((fFiles / "Pictures").c_str(), 0700);
	files.push_back(fFiles / "Pictures");
	for (const char* late : {"late1.jpeg", "late2.jpeg"}) {
		files.push_back(fFiles / late);
		WriteFile(files.back(), JpegBytes());
	}
	AddonHost(files);
	std::vector<DesktopBus::Notification> notifications = WaitForNotifications(1);
	ASSERT_EQ(notifications.size(), 1u) << fBus->Monitored();
	EXPECT_EQ(notifications[0].summary, "25 renamed, 3 not renamed");
	std::vector<std::string> expected;
	for (int i = 0; i < 7; i++) {
		const std::string stem = "photo" + std::to_string(100 + i);
		expected.push_back(stem + ".jpeg" + kArrow + stem + ".jpg");
	}
	expected.push_back("Pictures is a folder");
	expected.push_back("late1.jpeg was not reached: the job stopped at Pictures");
	expected.push_back("late2.jpeg was not reached: the job stopped at Pictures");
	expected.push_back("and 18 more");
	expected.push_back("Later: tailwright-undo 1 takes it back");
	EXPECT_EQ(Lines(notifications[0].body), expected);
	ASSERT_TRUE(fBus->CloseAll());
}

// The job is held in the middle by a stand-in for mimeset that takes 50 ms a
// file: it shows its progress after a second, at most every 250 ms, and the
// notification of its end takes that one's place.
TEST_F(NotificationTest, ALongJobShowsItsProgress)
{
	StartServer();
	std::vector<std::string> files;
	for (int i = 0; i < 40; i++) {
		files.push_back(fFiles / ("photo" + std::to_string(10 + i) + ".jpeg"));
		WriteFile(files.back(), JpegBytes());
	}
	HeldJob job(files, 20, Environment(), "0.05");
	ASSERT_TRUE(job.WaitUntilHeld());
	DesktopBus::Notification held;
	ASSERT_TRUE(xsession::wait_until([&] {
		std::vector<DesktopBus::Notification> notifications = fBus->Notifications();
		if (notifications.empty() || notifications.back().progress != 50)
			return false;
		held = notifications.back();
		return true;
	})) << fBus->Monitored();
	EXPECT_EQ(held.summary, "Correcting extensions");
	EXPECT_EQ(held.body, "20 of 40 files");
	EXPECT_TRUE(held.actions.empty());
	EXPECT_EQ(held.expireTimeout, 0);
	// The job's own process shows it: it runs long enough to need the library.
	EXPECT_TRUE(Helpers().empty());

	EXPECT_EQ(job.Finish(), 0);
	std::vector<DesktopBus::Notification> notifications;
	ASSERT_TRUE(xsession::wait_until([&] {
		notifications = fBus->Notifications();
		return !notifications.empty() && notifications.back().progress < 0;
	})) << fBus->Monitored();
	const DesktopBus::Notification& end = notifications.back();
	EXPECT_EQ(end.summary, "40 renamed");
	const unsigned long progressId = notifications.front().id;
	EXPECT_NE(progressId, 0u);
	EXPECT_EQ(end.replaces, progressId);
	for (size_t i = 1; i + 1 < notifications.size(); i++) {
		EXPECT_EQ(notifications[i].replaces, progressId) << i;
		EXPECT_GE(notifications[i].time - notifications[i - 1].time, 0.2) << i;
		EXPECT_EQ(notifications[i].sender, notifications[0].sender) << i;
	}
	EXPECT_EQ(notifications.front().replaces, 0u);
	EXPECT_NE(end.sender, notifications.front().sender) << "its helper shows the end";
	ASSERT_TRUE(fBus->CloseAll());
}

TEST_F(NotificationTest, UndoNamesTheFilesThatCannotGoBack)
{
	StartServer();
	AddonHost(TwoMisnamedFiles());
	ASSERT_EQ(WaitForNotifications(1).size(), 1u);
	ScratchDirectory elsewhere;
	ASSERT_EQ(rename((fFiles / "scan.pdf").c_str(), (elsewhere / "scan.pdf").c_str()), 0);

	ASSERT_TRUE(fBus->ChooseUndo());
	std::vector<DesktopBus::Notification> notifications = WaitForNotifications(2);
	ASSERT_EQ(notifications.size(), 2u) << fBus->Monitored();
	EXPECT_EQ(notifications[1].summary, "Put back 1 of 2 files");
	EXPECT_EQ(notifications[1].body, "photo.jpg" + kArrow + "photo.jpeg\nNot put back: "
		+ fFiles / "scan.pdf" + " is no longer there: it was moved or deleted");
	EXPECT_EQ(fFiles.Names(), std::vector<std::string>{"photo.jpeg"});
	EXPECT_TRUE(Exists(elsewhere / "scan.pdf"));
}

TEST_F(NotificationTest, NamesAreShownAsTheyAreCalled)
{
	StartServer();
	WriteFile(fFiles / "a&b<c>.jpeg", JpegBytes());
	WriteFile(fFiles / "caf\xE9.jpeg", JpegBytes());
	WriteFile(fFiles / "two\nlines\033[2J.jpeg", JpegBytes());
	AddonHost({fFiles / "a&b<c>.jpeg", fFiles / "caf\xE9.jpeg",
		fFiles / "two\nlines\033[2J.jpeg"});
	std::vector<DesktopBus::Notification> notifications = WaitForNotifications(1);
	ASSERT_EQ(notifications.size(), 1u) << fBus->Monitored();
	// dunst reads markup in bodies; a byte that is no UTF-8 shows as U+FFFD,
	// a control character escaped, as C writes it.
	EXPECT_EQ(notifications[0].body, "a&amp;b&lt;c&gt;.jpeg" + kArrow + "a&amp;b&lt;c&gt;.jpg\n"
		"caf\xEF\xBF\xBD.jpeg" + kArrow + "caf\xEF\xBF\xBD.jpg\n"
		"two\\nlines\\e[2J.jpeg" + kArrow + "two\\nlines\\e[2J.jpg\n"
		"Later: tailwright-undo 1 takes it back");
	EXPECT_EQ(notifications[0].summary, "3 renamed");
	ASSERT_TRUE(fBus->CloseAll());
}

TEST_F(NotificationTest, AnUndoFromAnyoneButTheServerIsIgnored)
{
	StartServer();
	WriteFile(fFiles / "photo.jpeg", JpegBytes());
	AddonHost({fFiles / "photo.jpeg"});
	std::vector<DesktopBus::Notification> notifications = WaitForNotifications(1);
	ASSERT_EQ(notifications.size(), 1u);
	for (unsigned long id : {notifications[0].id, notifications[0].id + 1}) {
		EXPECT_EQ(fBus->Run({"dbus-send", "--bus=" + fBus->Address(), "--type=signal",
			"--dest=" + notifications[0].sender, "/org/freedesktop/Notifications",
			"org.freedesktop.Notifications.ActionInvoked", "uint32:" + std::to_string(id),
			"string:undo"}), 0);
	}
	// Answers are taken in order: by the time the close ends the helper, a
	// false Undo would have been acted on.
	ASSERT_TRUE(fBus->CloseAll());
	EXPECT_TRUE(xsession::wait_until([this] { return Helpers().empty(); }));
	EXPECT_EQ(fFiles.Names(), std::vector<std::string>{"photo.jpg"});
	EXPECT_EQ(fBus->Notifications().size(), 1u);
}

TEST_F(NotificationTest, FilesOpenedWithTheApplicationToo)
{
	StartServer();
	WriteFile(fFiles / "photo.jpeg", JpegBytes());
	// No display: the application takes the files, says it has no window
	// to open and ends once their job is done.
	ProgramRun run = RunProgram({TEST_BIN_DIR "/Tailwright", "--open-with", fFiles / "photo.jpeg"},
		Environment());
	EXPECT_EQ(run.out, kNoType);
	std::vector<DesktopBus::Notification> notifications = WaitForNotifications(1);
	ASSERT_EQ(notifications.size(), 1u) << fBus->Monitored();
	EXPECT_EQ(notifications[0].summary, "1 renamed");
	EXPECT_EQ(notifications[0].body, "photo.jpeg" + kArrow + "photo.jpg\n"
		"Later: tailwright-undo 1 takes it back");
	ASSERT_TRUE(fBus->ChooseUndo());
	EXPECT_TRUE(xsession::wait_until([this] {
		return fFiles.Names() == std::vector<std::string>{"photo.jpeg"};
	}));
}

TEST_F(NotificationTest, TheCommandLineHasNoNotification)
{
	StartServer();
	WriteFile(fFiles / "photo.jpeg", JpegBytes());
	ProgramRun run = RunProgram({TEST_BIN_DIR "/Tailwright", "style:add", fFiles / "photo.jpeg"},
		Environment());
	EXPECT_EQ(run.out, kNoType);
	EXPECT_EQ(run.err, "");
	EXPECT_EQ(fFiles.Names(), std::vector<std::string>{"photo.jpg"});
	// It never even asked whether a service runs, and started no helper,
	// which would have been there when the job ended.
	EXPECT_TRUE(Helpers().empty());
	ASSERT_TRUE(fBus->Settle());
	EXPECT_EQ(fBus->CountCalls("GetNameOwner", kService), 0);
	EXPECT_TRUE(fBus->Notifications().empty());
	// It was recorded all the same, and wrote no report.
	EXPECT_NE(ReadFile(fState / "tailwright/journal").find(fFiles / "photo.jpg"),
		std::string::npos);
	EXPECT_FALSE(Exists(fState / "tailwright/reports"));
}

// Only a process that notifies loads libdbus: a job without a bus, a
// command line, and a short job with a bus load neither it nor the
// notification library; the helper that shows the job's end does.
TEST_F(NotificationTest, OnlyWhatNotifiesLoadsDBus)
{
	StartServer();
	const std::vector<std::string> kNotLoaded = {"libdbus-1.so", "libtailwright-notification.so"};
	int file = 0;
	auto job = [&](bool viaAddon, bool withBus) {
		std::string path = fFiles / ("photo" + std::to_string(file++) + ".jpeg");
		WriteFile(path, JpegBytes());
		if (viaAddon)
			return AddonHost({path}, withBus, {"LD_DEBUG=files"}).err;
		std::vector<std::string> environment = Environment(withBus);
		environment.push_back("LD_DEBUG=files");
		return RunProgram({TEST_BIN_DIR "/Tailwright", "style:add", path}, environment).err;
	};
	const std::string addonWithoutBus = job(true, false);
	const std::string commandLineWithBus = job(false, true);
	const std::string addonWithBus = job(true, true);
	ASSERT_NE(addonWithoutBus.find("libtailwright-platform.so"), std::string::npos)
		<< "LD_DEBUG says what is loaded";
	for (const std::string& library : kNotLoaded) {
		EXPECT_EQ(addonWithoutBus.find("file=" + library), std::string::npos) << library;
		EXPECT_EQ(commandLineWithBus.find("file=" + library), std::string::npos) << library;
		EXPECT_EQ(addonWithBus.find("file=" + library), std::string::npos) << library;
	}
	ASSERT_EQ(WaitForNotifications(1).size(), 1u) << fBus->Monitored();
	std::vector<pid_t> helpers = Helpers();
	ASSERT_EQ(helpers.size(), 1u);
	for (const std::string& library : kNotLoaded)
		EXPECT_TRUE(Maps(helpers[0], library)) << library;
	ASSERT_TRUE(fBus->CloseAll());
}

class NoServiceTest : public NotificationTest {
protected:
	// A service the bus would start for a call to its name: nothing may call it.
	bool Activatable() const override { return true; }
};

TEST_F(NoServiceTest, NoNotificationWithoutAService)
{
	WriteFile(fFiles / "photo.jpeg", JpegBytes());
	ProgramRun run = AddonHost({fFiles / "photo.jpeg"});
	EXPECT_EQ(run.out, kNoType);
	EXPECT_EQ(run.err, "");
	EXPECT_EQ(fFiles.Names(), std::vector<std::string>{"photo.jpg"});
	// The job's helper asked who owns the name, found nobody, and went no
	// further; the job itself, over in a moment, asked nothing.
	EXPECT_TRUE(xsession::wait_until([this] { return Helpers().empty(); }));
	ASSERT_TRUE(fBus->Settle());
	EXPECT_EQ(fBus->CountCalls("GetNameOwner", kService), 1) << fBus->Monitored();
	EXPECT_EQ(fBus->CountCalls("Notify"), 0);
	EXPECT_EQ(fBus->CountCalls("StartServiceByName"), 0);
	EXPECT_FALSE(fBus->Activated());
}

}  // namespace
