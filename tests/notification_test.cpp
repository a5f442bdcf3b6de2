// A job's notification on a desktop: each test has a session bus of its own
// with a monitor on it, and where it needs one a real notification server
// (dunst) on the private X server. What the job sent is read off the
// monitor, "Undo" is chosen from dunst's own menu, and no helper of ours
// is left when the bus is gone.
#include "TestFiles.h"
#include "gui/DesktopBus.h"
#include "gui/XSessionTest.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>

using namespace testing_files;

namespace {

const std::string kNoType = "file.GetAttrInfo(BEOS:TYPE)B_ENTRY_NOT_FOUND \n";
const std::string kArrow = " \xE2\x86\x92 ";
const std::string kService = "string \"org.freedesktop.Notifications\"";

bool Installed(const char* program)
{
	return RunShell(std::string("command -v ") + program + " >/dev/null && echo yes") == "yes\n";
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
		"late.jpeg was not reached: the job stopped at Pictures");
	EXPECT_EQ(shown.actions, (std::vector<std::string>{"undo", "Undo"}));
	EXPECT_EQ(fFiles.Names(), (std::vector<std::string>{"Pictures", "empty", "fits.pdf",
		"holiday.png", "late.jpeg", "notes.txt", "photo.jpg", "scan.pdf", "taken.jpeg",
		"taken.jpg"}));

	// What the job said is what it says without a desktop.
	ScratchDirectory again;
	ProgramRun withoutBus = AddonHost(MixedJob(again), false);
	EXPECT_EQ(run.out, withoutBus.out);
	EXPECT_EQ(run.err, withoutBus.err);

	// Closed, the notification takes nothing back, and its helper ends.
	ASSERT_TRUE(fBus->CloseAll());
	EXPECT_TRUE(xsession::wait_until([this] { return Helpers().empty(); }));
	EXPECT_EQ(fBus->Notifications().size(), 1u);
	EXPECT_TRUE(Exists(fFiles / "photo.jpg"));
}

TEST_F(NotificationTest, UndoChosenOnTheServerPutsTheFilesBack)
{
	StartServer();
	WriteFile(fFiles / "photo.jpeg", JpegBytes());
	WriteFile(fFiles / "scan", PdfBytes());
	AddonHost({fFiles / "photo.jpeg", fFiles / "scan"});
	ASSERT_EQ(WaitForNotifications(1).size(), 1u) << fBus->Monitored();
	ASSERT_EQ(fFiles.Names(), (std::vector<std::string>{"photo.jpg", "scan.pdf"}));

	ASSERT_TRUE(fBus->ChooseUndo());
	EXPECT_TRUE(xsession::wait_until([this] {
		return fFiles.Names() == std::vector<std::string>{"photo.jpeg", "scan"};
	})) << fBus->Monitored();
	std::vector<DesktopBus::Notification> notifications = WaitForNotifications(2);
	ASSERT_EQ(notifications.size(), 2u);
	const DesktopBus::Notification& answer = notifications[1];
	EXPECT_NE(answer.replaces, 0u) << "in the place of the first";
	EXPECT_EQ(answer.summary, "Put back 2 files");
	EXPECT_EQ(answer.body, "scan.pdf" + kArrow + "scan\nphoto.jpg" + kArrow + "photo.jpeg");
	EXPECT_TRUE(answer.actions.empty());
	EXPECT_TRUE(xsession::wait_until([this] { return Helpers().empty(); }));

	// Taken back once: the command refuses it now.
	ProgramRun undo = RunProgram({TEST_BIN_DIR "/tailwright-undo"}, Environment(false));
	EXPECT_EQ(undo.exitStatus, 1);
	EXPECT_NE(undo.err.find("was taken back already"), std::string::npos) << undo.err;
}

TEST_F(NotificationTest, UndoNamesTheFilesThatCannotGoBack)
{
	StartServer();
	WriteFile(fFiles / "photo.jpeg", JpegBytes());
	WriteFile(fFiles / "scan", PdfBytes());
	AddonHost({fFiles / "photo.jpeg", fFiles / "scan"});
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
		"two\\nlines\\e[2J.jpeg" + kArrow + "two\\nlines\\e[2J.jpg");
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
	// A fresh dunst numbers its first notification 1.
	for (const char* id : {"uint32:1", "uint32:2"}) {
		EXPECT_EQ(fBus->Run({"dbus-send", "--bus=" + fBus->Address(), "--type=signal",
			"--dest=" + notifications[0].sender, "/org/freedesktop/Notifications",
			"org.freedesktop.Notifications.ActionInvoked", id, "string:undo"}), 0);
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
	EXPECT_EQ(notifications[0].body, "photo.jpeg" + kArrow + "photo.jpg");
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
	// It was recorded all the same.
	EXPECT_NE(ReadFile(fState / "tailwright/journal").find(fFiles / "photo.jpg"),
		std::string::npos);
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
	// The job asked who owns the name, found nobody, and went no further: a
	// helper would have asked again, once the job had let it go.
	EXPECT_TRUE(xsession::wait_until([this] { return Helpers().empty(); }));
	ASSERT_TRUE(fBus->Settle());
	EXPECT_EQ(fBus->CountCalls("GetNameOwner", kService), 1) << fBus->Monitored();
	EXPECT_EQ(fBus->CountCalls("Notify"), 0);
	EXPECT_EQ(fBus->CountCalls("StartServiceByName"), 0);
	EXPECT_FALSE(fBus->Activated());
}

TEST_F(NoServiceTest, NoBusNoDBusLibrary)
{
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
		EXPECT_NE(addonWithBus.find(library), std::string::npos) << library;
	}
}

}  // namespace
