// The application: its loop and quitting, the command line and launch form,
// single launch between real processes, and the roster's launch of a program.
#include "ScopedVariable.h"
#include "TestFiles.h"
#include "Watchdog.h"

#include <Application.h>
#include <CommandLine.h>
#include <DataIO.h>
#include <Entry.h>
#include <LaunchChannel.h>
#include <Message.h>
#include <Roster.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

// Tests the application on two levels. In the test process itself, CountingApp and StandInWindow
// record what the loop calls, and the command line and channel functions are called directly. For
// single launch, Child starts the probe program with pipes on both ends, and the tests read its
// printed hooks line by line. Children inherit this environ, so the fixtures set their variables
// first; SingleLaunch thereby gives each test its own runtime directory and signature.
// RosterLaunch puts a recording script in the browser's place. A Watchdog aborts a test whose loop
// or child never finishes.
extern char** environ;

namespace {

const std::string kProbe = APP_PROBE_PATH;

// A scratch directory, 0700 as mkdtemp makes it, removed at the end.
class Scratch {
public:
	Scratch()
	{
		char pattern[] = "/tmp/application-test-XXXXXX";
		fPath = mkdtemp(pattern);
	}
	~Scratch() { std::filesystem::remove_all(fPath); }
	const std::string& Path() const { return fPath; }
	std::string operator/(const std::string& leaf) const { return fPath + "/" + leaf; }

private:
	std::string fPath;
};

void WriteFile(const std::string& path, const std::string& content, mode_t mode = 0644)
{
	std::ofstream(path) << content;
	chmod(path.c_str(), mode);
}

std::string ReadFile(const std::string& path)
{
	std::ifstream file(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(file), {});
}

// A process of the test, with a pipe to its standard input and one from its
// standard output; killed at the end if it is still there.
class Child {
public:
	// posix_spawn searches no PATH, so the first argument must be a path to the program. On
	// failure fPid stays or becomes -1, which Started reports; the constructor itself says
	// nothing.
	explicit Child(const std::vector<std::string>& arguments)
	{
		int input[2];
		int output[2];
		// Close-on-exec keeps these ends out of other children, which would otherwise hold this
		// one's input open after CloseInput. The copies made by dup2 lose the flag, so the child
		// keeps its standard input and output.
		if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0)
			return;
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
		posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
		std::vector<std::string> copies(arguments);
		std::vector<char*> argv;
		for (std::string& argument : copies)
			argv.push_back(argument.data());
		argv.push_back(nullptr);
		if (posix_spawn(&fPid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
			fPid = -1;
		posix_spawn_file_actions_destroy(&actions);
		// The child's ends must be closed here: while this process held the writing end of the
		// output, NextLine would never see its end.
		close(input[0]);
		close(output[1]);
		fInput = input[1];
		fOutput = output[0];
	}

	~Child()
	{
		CloseInput();
		// A child that WaitForExit has collected must not be signalled, since its process ID may
		// belong to another process by now.
		if (fPid > 0 && !fEnded)
			Kill();
		if (fOutput >= 0)
			close(fOutput);
	}

	bool Started() const { return fPid > 0; }

	// The next line it prints, "<eof>" once it has closed its output, or
	// "<timeout>" when nothing comes in time.
	std::string NextLine(std::chrono::milliseconds patience = 10s)
	{
		auto deadline = std::chrono::steady_clock::now() + patience;
		while (true) {
			// One read may bring several lines. Of ready and end arriving together, the first call
			// returns ready and the next finds end in fBuffer without reading.
			size_t end = fBuffer.find('\n');
			if (end != std::string::npos) {
				std::string line = fBuffer.substr(0, end);
				fBuffer.erase(0, end + 1);
				return line;
			}
			auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
				deadline - std::chrono::steady_clock::now());
			if (left.count() <= 0)
				return "<timeout>";
			pollfd watched = {fOutput, POLLIN, 0};
			// A timeout and an interrupted poll both go round again, where the deadline decides. A
			// closed pipe counts as ready, so the read below gets 0 bytes.
			if (poll(&watched, 1, static_cast<int>(left.count())) <= 0)
				continue;
			char chunk[512];
			ssize_t length = read(fOutput, chunk, sizeof(chunk));
			if (length <= 0)
				return "<eof>";
			fBuffer.append(chunk, length);
		}
	}

	void CloseInput()
	{
		if (fInput >= 0)
			close(fInput);
		// The destructor calls this again; with -1 it closes nothing, instead of a descriptor
		// number that may have been reused.
		fInput = -1;
	}

	// Its exit status, or -1 when it has not ended in time.
	int WaitForExit(std::chrono::milliseconds patience = 10s)
	{
		auto deadline = std::chrono::steady_clock::now() + patience;
		while (std::chrono::steady_clock::now() < deadline) {
			int status;
			if (waitpid(fPid, &status, WNOHANG) == fPid) {
				fEnded = true;
				// A signal's number is reported as a shell does it: killed by SIGKILL, which is 9,
				// gives 137.
				return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
			}
			usleep(10000);
		}
		return -1;
	}

	void Kill()
	{
		kill(fPid, SIGKILL);
		// Waiting here means the process is gone when Kill returns, so a successor started next
		// meets a dead instance and not a dying one.
		waitpid(fPid, nullptr, 0);
		fEnded = true;
	}

private:
	pid_t fPid = -1;
	int fInput = -1;
	int fOutput = -1;
	bool fEnded = false;
	std::string fBuffer;
};

std::string Flattened(const BMessage& message)
{
	BMallocIO bytes;
	message.Flatten(&bytes);
	return std::string(static_cast<const char*>(bytes.Buffer()), bytes.BufferLength());
}

// Hands bytes to the channel as a peer would: the instance's answer byte,
// 0 when it answered nothing, -1 without a connection. It allocates
// nothing, so a forked child may call it.
int AnswerOf(const char* socketPath, const char* bytes, size_t size)
{
	int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	sockaddr_un address = {};
	address.sun_family = AF_UNIX;
	strncpy(address.sun_path, socketPath, sizeof(address.sun_path) - 1);
	if (connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
		close(connection);
		return -1;
	}
	timeval patience = {10, 0};
	setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof(patience));
	size_t sent = 0;
	while (sent < size) {
		// With MSG_NOSIGNAL a peer that hangs up gives an error instead of a SIGPIPE that would
		// end the test. The loop then stops sending but still asks for an answer.
		ssize_t length = send(connection, bytes + sent, size - sent, MSG_NOSIGNAL);
		if (length <= 0)
			break;
		sent += length;
	}
	// Ends the sending half, so the instance sees the end of the data, while the receiving half
	// stays open for its answer.
	shutdown(connection, SHUT_WR);
	char answer = 0;
	ssize_t length = recv(connection, &answer, 1, 0);
	close(connection);
	return length == 1 ? answer : 0;
}

int AnswerOf(const std::string& socketPath, const std::string& bytes)
{
	return AnswerOf(socketPath.c_str(), bytes.data(), bytes.size());
}

// Every test of real processes gets its own runtime directory and signature.
class SingleLaunch : public testing::Test {
protected:
	// Members are built in the order of their declaration, not of this list, so fScratch and
	// fSignature must stay declared ahead of the variables that use them.
	SingleLaunch()
		:
		fSignature(NextSignature()),
		fRuntime("XDG_RUNTIME_DIR", fScratch.Path().c_str()),
		fProbeSignature("PROBE_SIGNATURE", fSignature.c_str())
	{
	}

	// Short: the socket's whole path must fit in a sockaddr_un.
	static std::string NextSignature()
	{
		// The process ID separates test programs running side by side, and the count separates
		// tests within one: process 4242 gets application/x-vnd.tw-probe-4242-1 first.
		static int count = 0;
		return "application/x-vnd.tw-probe-" + std::to_string(getpid()) + "-"
			+ std::to_string(++count);
	}

	std::string SocketPath()
	{
		// GetAddress works on this process's XDG_RUNTIME_DIR, the same one the probe inherits, so
		// both arrive at one address. EXPECT is used since ASSERT cannot return from a function
		// with a result.
		BString socketPath;
		BString lockPath;
		EXPECT_EQ(LaunchChannel::GetAddress(fSignature.c_str(), &socketPath, &lockPath), B_OK);
		return socketPath.String();
	}

	// Starts the instance and waits until it runs.
	void StartInstance(Child& instance)
	{
		ASSERT_TRUE(instance.Started());
		ASSERT_EQ(instance.NextLine(), "ready");
	}

	// A second plain start: it must hand over and end by itself.
	void ExpectHandOver(const std::vector<std::string>& arguments)
	{
		// The input of the second process stays open, so the probe does not quit for lack of
		// input: an end as its first line means that no hook spoke and the launch went to the
		// instance.
		Child second(arguments);
		EXPECT_EQ(second.NextLine(), "end");
		EXPECT_EQ(second.WaitForExit(), 0);
	}

	Scratch fScratch;
	std::string fSignature;
	ScopedVariable fRuntime;
	ScopedVariable fProbeSignature;
};

// An application of the test process, which never hands over.
class CountingApp : public BApplication {
public:
	CountingApp() : BApplication("application/x-vnd.tailwright-test", B_MULTIPLE_LAUNCH) {}

	void ArgvReceived(int32, char**) override {}
	void ReadyToRun() override { ready++; }
	bool QuitRequested() override
	{
		quitRequests++;
		return BApplication::QuitRequested();
	}
	void Quit() override
	{
		quits++;
		BApplication::Quit();
	}
	void MessageReceived(BMessage* message) override
	{
		seen.push_back(message->what);
		if (message->what == 'stop')
			Quit();
	}

	int ready = 0;
	int quitRequests = 0;
	int quits = 0;
	std::vector<uint32> seen;
};

// What a stand-in window saw, kept outside it since it deletes itself.
struct WindowJournal {
	// The window's thread writes while a test may be reading, so both sides take the lock until
	// that thread has ended.
	std::mutex lock;
	std::vector<BMessage> messages;
	bool destroyed = false;
};

// A looper that registers with the application as the interface kit's
// windows do.
class StandInWindow : public BLooper {
public:
	StandInWindow(WindowJournal* journal)
		:
		fJournal(journal)
	{
		be_app->RegisterWindow(this);
	}

	~StandInWindow() override
	{
		be_app->UnregisterWindow(this);
		std::lock_guard<std::mutex> guard(fJournal->lock);
		fJournal->destroyed = true;
	}

	void MessageReceived(BMessage* message) override
	{
		std::lock_guard<std::mutex> guard(fJournal->lock);
		fJournal->messages.push_back(*message);
	}

private:
	WindowJournal* fJournal;
};

}  // namespace

TEST(Application, QuitEndsTheLoopAndASecondQuitRequestIsNeverHandled)
{
	Watchdog watchdog(30s, "QuitEndsTheLoop");
	CountingApp* app = new CountingApp;
	EXPECT_EQ(be_app, app);
	EXPECT_EQ(app->InitCheck(), B_OK);
	// The four messages are queued before the loop starts, so their order is fixed: the first quit
	// request ends the loop, and the two messages behind it are never handled.
	app->PostMessage('frst');
	app->PostMessage(B_QUIT_REQUESTED);
	app->PostMessage(B_QUIT_REQUESTED);
	app->PostMessage('late');
	app->Run();
	EXPECT_EQ(app->ready, 1);
	EXPECT_EQ(app->quitRequests, 1);
	EXPECT_EQ(app->quits, 1);
	EXPECT_EQ(app->seen, std::vector<uint32>{'frst'});
	EXPECT_EQ(app->PostMessage('aftr'), B_BAD_PORT_ID);
	delete app;
	EXPECT_EQ(be_app, nullptr);
}

TEST(Application, QuitFromAHookEndsTheLoopAfterThatMessage)
{
	Watchdog watchdog(30s, "QuitFromAHook");
	CountingApp* app = new CountingApp;
	app->PostMessage('stop');
	app->PostMessage('late');
	app->Run();
	EXPECT_EQ(app->quits, 1);
	EXPECT_EQ(app->quitRequests, 0);
	EXPECT_EQ(app->seen, std::vector<uint32>{'stop'});
	delete app;
}

TEST(Application, QuitRequestClosesEveryWindowFirst)
{
	Watchdog watchdog(30s, "QuitRequestClosesEveryWindow");
	CountingApp* app = new CountingApp;
	WindowJournal first;
	WindowJournal second;
	StandInWindow* one = new StandInWindow(&first);
	StandInWindow* two = new StandInWindow(&second);
	thread_id threads[2] = {one->Run(), two->Run()};
	EXPECT_EQ(app->CountWindows(), 2);
	EXPECT_EQ(app->WindowAt(1), two);
	EXPECT_EQ(app->WindowAt(2), nullptr);
	app->PostMessage(B_QUIT_REQUESTED);
	app->Run();
	// The windows delete themselves in their own threads. Without this wait the journals, which
	// are local, could be read too early or go away while still in use.
	for (thread_id thread : threads) {
		status_t exitValue;
		wait_for_thread(thread, &exitValue);
	}
	EXPECT_TRUE(first.destroyed);
	EXPECT_TRUE(second.destroyed);
	EXPECT_EQ(app->CountWindows(), 0);
	// Asked once with windows open, refused, then again when they had gone.
	EXPECT_EQ(app->quitRequests, 2);
	EXPECT_EQ(app->quits, 1);
	delete app;
}

TEST(Application, RelaunchBringsTheWindowsToTheFront)
{
	Watchdog watchdog(30s, "RelaunchBringsTheWindowsToTheFront");
	CountingApp* app = new CountingApp;
	WindowJournal journal;
	StandInWindow* window = new StandInWindow(&journal);
	thread_id windowThread = window->Run();
	app->PostMessage(B_SILENT_RELAUNCH);
	// The application's loop occupies the test's thread, so another has to watch the journal.
	// Quitting before the window has its message might close the window first and leave the
	// journal empty.
	std::thread quitter([&] {
		while (true) {
			{
				std::lock_guard<std::mutex> guard(journal.lock);
				if (!journal.messages.empty())
					break;
			}
			// Sleeps 5 ms with the lock released, since the guard ended with the inner block;
			// holding it would keep the window from writing.
			snooze(5000);
		}
		app->PostMessage(B_QUIT_REQUESTED);
	});
	app->Run();
	quitter.join();
	status_t exitValue;
	wait_for_thread(windowThread, &exitValue);
	ASSERT_EQ(journal.messages.size(), 1u);
	EXPECT_EQ(journal.messages[0].what, B_APP_ACTIVATED);
	bool active = false;
	EXPECT_EQ(journal.messages[0].FindBool("active", &active), B_OK);
	EXPECT_TRUE(active);
	delete app;
}

TEST(Application, SignatureMustBeAnApplicationType)
{
	struct Case {
		const char* signature;
		status_t status;
	};
	const Case cases[] = {
		{"application/x-vnd.tailwright-test", B_OK},
		{"Application/X-Upper", B_OK},
		{"text/plain", B_BAD_VALUE},
		{"application/", B_BAD_VALUE},
		{"", B_BAD_VALUE},
	};
	for (const Case& test : cases) {
		BApplication app(test.signature, B_MULTIPLE_LAUNCH);
		EXPECT_EQ(app.InitCheck(), test.status) << test.signature;
	}
}

TEST(CommandLine, ReadsTheProcessArguments)
{
	std::vector<std::string> arguments;
	ASSERT_EQ(read_command_line(&arguments), B_OK);
	ASSERT_FALSE(arguments.empty());
	EXPECT_NE(arguments[0].find("application_test"), std::string::npos);
}

TEST(CommandLine, LaunchMessageOfEachForm)
{
	Scratch scratch;
	WriteFile(scratch / "photo.jpeg", "x");
	const std::string file = scratch / "photo.jpeg";
	struct Case {
		std::vector<std::string> arguments;
		uint32 what;
		int32 refs;
		int32 argc;
	};
	// --open-with counts just as the first argument after the program's name, and with no file
	// behind it the start is a plain relaunch. argc includes the program: prog, style:add and a
	// file make 3.
	const Case cases[] = {
		{{}, B_SILENT_RELAUNCH, 0, 0},
		{{"prog"}, B_SILENT_RELAUNCH, 0, 0},
		{{"prog", "--open-with"}, B_SILENT_RELAUNCH, 0, 0},
		{{"prog", "--open-with", file}, B_REFS_RECEIVED, 1, 0},
		{{"prog", "--open-with", file, file}, B_REFS_RECEIVED, 2, 0},
		{{"prog", "style:add", file}, B_ARGV_RECEIVED, 0, 3},
		{{"prog", "--open-withx", file}, B_ARGV_RECEIVED, 0, 3},
		{{"prog", "style:add", "--open-with"}, B_ARGV_RECEIVED, 0, 3},
	};
	for (const Case& test : cases) {
		BMessage launch;
		make_launch_message(test.arguments, &launch);
		std::string label = test.arguments.size() > 1 ? test.arguments[1] : "(none)";
		EXPECT_EQ(launch.what, test.what) << label;
		type_code type;
		int32 count = 0;
		launch.GetInfo("refs", &type, &count);
		EXPECT_EQ(count, test.refs) << label;
		int32 argc = 0;
		launch.FindInt32("argc", &argc);
		EXPECT_EQ(argc, test.argc) << label;
		std::vector<std::string> back;
		arguments_from_message(launch, &back);
		if (test.what == B_ARGV_RECEIVED)
			EXPECT_EQ(back, test.arguments) << label;
	}
	BMessage launch;
	make_launch_message({"prog", "--open-with", file}, &launch);
	entry_ref ref;
	ASSERT_EQ(launch.FindRef("refs", &ref), B_OK);
	EXPECT_STREQ(ref.name, "photo.jpeg");
}

TEST(LaunchChannel, ParseLaunchTakesOnlyLaunches)
{
	Scratch scratch;
	WriteFile(scratch / "a.txt", "x");
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path((scratch / "a.txt").c_str(), &ref), B_OK);
	BMessage refs(B_REFS_RECEIVED);
	refs.AddRef("refs", &ref);
	BMessage refsAsText(B_REFS_RECEIVED);
	refsAsText.AddString("refs", "/etc/passwd");
	const std::string relaunch = Flattened(BMessage(B_SILENT_RELAUNCH));
	struct Case {
		const char* label;
		std::string bytes;
		status_t expected;
	};
	const Case cases[] = {
		{"relaunch", relaunch, B_OK},
		{"refs", Flattened(refs), B_OK},
		{"nothing", "", B_ERROR},
		{"text", "hello, instance", B_ERROR},
		{"cut short", relaunch.substr(0, relaunch.size() / 2), B_ERROR},
		{"quit request", Flattened(BMessage(B_QUIT_REQUESTED)), B_ERROR},
		{"command line", Flattened(BMessage(B_ARGV_RECEIVED)), B_ERROR},
		{"refs without refs", Flattened(BMessage(B_REFS_RECEIVED)), B_ERROR},
		{"refs as text", Flattened(refsAsText), B_ERROR},
		{"too big", std::string(LaunchChannel::kMaxLaunchSize + 1, 'x'), B_ERROR},
	};
	for (const Case& test : cases) {
		BMessage launch;
		status_t status = LaunchChannel::ParseLaunch(test.bytes.data(), test.bytes.size(), &launch);
		// B_ERROR in the table stands for a refusal of any kind: error codes are negative, and the
		// exact one is left open.
		if (test.expected == B_OK)
			EXPECT_EQ(status, B_OK) << test.label;
		else
			EXPECT_LT(status, B_OK) << test.label;
	}
}

TEST(LaunchChannel, AddressIsPrivateToTheUser)
{
	Scratch scratch;
	ScopedVariable runtime("XDG_RUNTIME_DIR", scratch.Path().c_str());
	BString socketPath;
	BString lockPath;
	// The name is put in lower case, and slashes and spaces become underscores, so that the
	// signature makes one file name.
	ASSERT_EQ(LaunchChannel::GetAddress("application/x-Odd Name/ok", &socketPath, &lockPath),
		B_OK);
	EXPECT_EQ(std::string(socketPath.String()),
		scratch / "app-launch/application_x-odd_name_ok.socket");
	EXPECT_EQ(std::string(lockPath.String()), scratch / "app-launch/application_x-odd_name_ok.lock");
	struct stat status;
	ASSERT_EQ(stat((scratch / "app-launch").c_str(), &status), 0);
	EXPECT_EQ(status.st_mode & 0777, 0700u);

	chmod((scratch / "app-launch").c_str(), 0770);
	EXPECT_EQ(LaunchChannel::GetAddress("application/x-a", &socketPath, &lockPath),
		B_NOT_ALLOWED);
	EXPECT_EQ(LaunchChannel::GetAddress("", &socketPath, &lockPath), B_BAD_VALUE);

	// The directory must go first, as symlink fails on a name that exists. The link leads to a
	// real directory and is refused all the same.
	std::filesystem::remove_all(scratch / "app-launch");
	symlink("/tmp", (scratch / "app-launch").c_str());
	EXPECT_EQ(LaunchChannel::GetAddress("application/x-a", &socketPath, &lockPath),
		B_NOT_ALLOWED);
}

TEST_F(SingleLaunch, ArgvReceivedComesBeforeReadyToRun)
{
	Watchdog watchdog(60s, "ArgvReceivedComesBeforeReadyToRun");
	Child probe({kProbe, "one", "two words"});
	probe.CloseInput();
	EXPECT_EQ(probe.NextLine(), "argv one|two words");
	EXPECT_EQ(probe.NextLine(), "ready");
	EXPECT_EQ(probe.NextLine(), "end");
	EXPECT_EQ(probe.WaitForExit(), 0);
}

TEST_F(SingleLaunch, OpenedFilesArriveAsRefsNotAsACommandLine)
{
	Watchdog watchdog(60s, "OpenedFilesArriveAsRefs");
	WriteFile(fScratch / "a.txt", "a");
	WriteFile(fScratch / "b c.png", "b");
	Child probe({kProbe, "--open-with", fScratch / "a.txt", fScratch / "b c.png"});
	EXPECT_EQ(probe.NextLine(), "refs a.txt|b c.png");
	EXPECT_EQ(probe.NextLine(), "ready");
	probe.CloseInput();
	EXPECT_EQ(probe.NextLine(), "end");
	EXPECT_EQ(probe.WaitForExit(), 0);
}

TEST_F(SingleLaunch, SecondStartHandsOverAndACommandLineRunsAlone)
{
	Watchdog watchdog(90s, "SecondStartHandsOver");
	WriteFile(fScratch / "opened.txt", "x");
	Child instance({kProbe});
	StartInstance(instance);

	ExpectHandOver({kProbe});
	EXPECT_EQ(instance.NextLine(), "activated");

	ExpectHandOver({kProbe, "--open-with", fScratch / "opened.txt"});
	EXPECT_EQ(instance.NextLine(), "refs opened.txt");

	// A command line of the same signature runs in a process of its own.
	Child script({kProbe, "style:add", fScratch / "opened.txt"});
	script.CloseInput();
	EXPECT_EQ(script.NextLine(), "argv style:add|" + fScratch / "opened.txt");
	EXPECT_EQ(script.NextLine(), "ready");
	EXPECT_EQ(script.NextLine(), "end");
	EXPECT_EQ(script.WaitForExit(), 0);

	// The instance saw nothing of it and still takes launches.
	ExpectHandOver({kProbe});
	EXPECT_EQ(instance.NextLine(), "activated");
	instance.CloseInput();
	EXPECT_EQ(instance.NextLine(), "end");
	EXPECT_EQ(instance.WaitForExit(), 0);

	// Gone, it leaves the channel to the next start.
	Child next({kProbe});
	StartInstance(next);
}

TEST_F(SingleLaunch, StaleSocketOfADeadInstanceIsReplaced)
{
	Watchdog watchdog(60s, "StaleSocketIsReplaced");
	{
		Child instance({kProbe});
		StartInstance(instance);
		instance.Kill();
	}
	// Checked so that the test keeps its point: a killed instance cannot clean up, and the
	// successor must meet the old socket.
	ASSERT_TRUE(std::filesystem::exists(SocketPath()));
	Child successor({kProbe});
	StartInstance(successor);
	ExpectHandOver({kProbe});
	EXPECT_EQ(successor.NextLine(), "activated");
}

TEST_F(SingleLaunch, GarbageFromAPeerIsIgnored)
{
	Watchdog watchdog(90s, "GarbageFromAPeerIsIgnored");
	Child instance({kProbe});
	StartInstance(instance);
	const std::string socketPath = SocketPath();
	const std::string relaunch = Flattened(BMessage(B_SILENT_RELAUNCH));
	std::string noise(4096, '\0');
	// A fixed pattern of values from 0 to 250, so a failure can be repeated: it begins 0, 138, 25.
	for (size_t i = 0; i < noise.size(); i++)
		noise[i] = static_cast<char>(i * 7919 % 251);
	const std::string garbage[] = {
		"",
		"hello, instance",
		noise,
		relaunch.substr(0, relaunch.size() - 1),
		Flattened(BMessage(B_QUIT_REQUESTED)),
		Flattened(BMessage(B_REFS_RECEIVED)),
		std::string(2 * LaunchChannel::kMaxLaunchSize, 'x'),
	};
	// 0 means connected but not answered; a dead instance would give -1 and fail here.
	for (const std::string& bytes : garbage)
		EXPECT_EQ(AnswerOf(socketPath, bytes), 0) << bytes.size() << " bytes";

	// Still there, and nothing of the above reached a hook.
	EXPECT_EQ(AnswerOf(socketPath, relaunch), 'k');
	// This is the first line since ready, so a hook run by the garbage would show up in its place.
	EXPECT_EQ(instance.NextLine(), "activated");
	instance.CloseInput();
	EXPECT_EQ(instance.NextLine(), "end");
	EXPECT_EQ(instance.WaitForExit(), 0);
}

TEST_F(SingleLaunch, OtherUsersAreRefused)
{
	if (getuid() != 0)
		GTEST_SKIP() << "needs root to act as another user";
	if (std::string closed = testing_files::ClosedToOthers(fScratch.Path()); !closed.empty())
		GTEST_SKIP() << closed;
	Watchdog watchdog(60s, "OtherUsersAreRefused");
	Child instance({kProbe});
	StartInstance(instance);
	const std::string socketPath = SocketPath();
	const std::string directory = fScratch / "app-launch";
	// Open the way to the socket; only the credentials check is left.
	chmod(fScratch.Path().c_str(), 0711);
	chmod(directory.c_str(), 0711);
	// Connecting needs write permission on the socket; the two directories need just the right to
	// pass through, hence 0711.
	chmod(socketPath.c_str(), 0777);
	const std::string relaunch = Flattened(BMessage(B_SILENT_RELAUNCH));

	pid_t peer = fork();
	if (peer == 0) {
		// Groups go first and the user last: once the user ID has changed, the process may no
		// longer change its groups.
		if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
			_exit(3);
		int answer = AnswerOf(socketPath.c_str(), relaunch.data(), relaunch.size());
		// 1 is the one wanted result: connected and not answered. 0 means accepted and 2 not
		// connected, which would leave the credentials check untested. _exit keeps the child out
		// of the parent's exit handlers and buffered output.
		_exit(answer == 'k' ? 0 : answer < 0 ? 2 : 1);
	}
	int status = 0;
	ASSERT_EQ(waitpid(peer, &status, 0), peer);
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 1) << "a peer of another user was answered";

	// GetAddress refuses a directory that is too open, as AddressIsPrivateToTheUser shows, so the
	// private mode returns before the next start needs it.
	chmod(directory.c_str(), 0700);
	ExpectHandOver({kProbe});
	EXPECT_EQ(instance.NextLine(), "activated");
}

class RosterLaunch : public testing::Test {
protected:
	RosterLaunch()
		:
		fBrowser("BROWSER", (fScratch / "browser").c_str()),
		fDesktop("XDG_CURRENT_DESKTOP", "X-Generic"),
		fDisplay("DISPLAY", nullptr),
		fWayland("WAYLAND_DISPLAY", nullptr)
	{
		// Records its arguments, each ending in a NUL, once it has them all.
		WriteFile(fScratch / "browser",
			"#!/bin/sh\nprintf '%s\\0' \"$@\" > '" + Record() + ".part'\nmv '" + Record()
				+ ".part' '" + Record() + "'\n",
			0755);
	}

	std::string Record() { return fScratch / "arguments"; }

	std::vector<std::string> RecordedArguments()
	{
		// Waits at most 1000 times 10 ms, so about 10 s. If nothing was recorded the list comes
		// back empty and the caller's comparison fails.
		for (int i = 0; i < 1000 && !std::filesystem::exists(Record()); i++)
			snooze(10000);
		std::string bytes = ReadFile(Record());
		// The next address waits for this file to appear, so a record left behind would be taken
		// for the new one.
		std::filesystem::remove(Record());
		std::vector<std::string> arguments;
		size_t start = 0;
		// Each argument ends at its NUL, which no argument can contain: a, NUL, b, NUL gives a
		// from 0 to 1 and b from 2 to 3.
		for (size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
			arguments.push_back(bytes.substr(start, end - start));
		return arguments;
	}

	Scratch fScratch;
	ScopedVariable fBrowser;
	ScopedVariable fDesktop;
	ScopedVariable fDisplay;
	ScopedVariable fWayland;
};

TEST_F(RosterLaunch, BrowserGetsExactlyTheAddress)
{
	Watchdog watchdog(60s, "BrowserGetsExactlyTheAddress");
	// Spaces, both quotes and shell characters: a shell command line would split or expand them,
	// so one unchanged argument shows that none was built.
	const char* const addresses[] = {
		"https://example.org/",
		"https://example.org/a b  c",
		"https://example.org/?q='x'&r=\"y\"",
		"https://example.org/$HOME;`id`|$(id)>out",
	};
	for (const char* address : addresses) {
		BMessage launch(B_ARGV_RECEIVED);
		launch.AddString("argv", "NetPositive");
		launch.AddString("argv", address);
		launch.AddInt32("argc", 2);
		team_id team = -1;
		ASSERT_EQ(be_roster->Launch("application/x-vnd.Be-NPOS", &launch, &team), B_OK);
		EXPECT_GT(team, 0);
		EXPECT_EQ(RecordedArguments(), std::vector<std::string>{address});
		// Reaped by the platform: no zombie is left once it has ended.
		std::string process = "/proc/" + std::to_string(team);
		// An ended process keeps its /proc entry until its parent collects it. This test never
		// does, so the entry going away shows that the platform did.
		for (int i = 0; i < 1000 && std::filesystem::exists(process); i++)
			snooze(10000);
		EXPECT_FALSE(std::filesystem::exists(process)) << address;
	}
}

TEST_F(RosterLaunch, RefusesWhatItCannotStart)
{
	BMessage launch(B_ARGV_RECEIVED);
	launch.AddString("argv", "x");
	launch.AddString("argv", "https://example.org/");
	EXPECT_EQ(be_roster->Launch("application/x-vnd.nobody-knows", &launch, nullptr),
		B_ENTRY_NOT_FOUND);
	EXPECT_EQ(be_roster->Launch(nullptr, &launch, nullptr), B_ENTRY_NOT_FOUND);
	BMessage refs(B_REFS_RECEIVED);
	EXPECT_EQ(be_roster->Launch("application/x-vnd.Be-NPOS", &refs, nullptr), B_BAD_VALUE);
	// The launch that otherwise works now fails, though BROWSER is still set: PATH points to a
	// directory holding nothing but the script, and something the launch needs is found through
	// it.
	ScopedVariable path("PATH", fScratch.Path().c_str());
	EXPECT_EQ(be_roster->Launch("application/x-vnd.Be-NPOS", &launch, nullptr),
		B_ENTRY_NOT_FOUND);
}
