// The detection service with the real programs: mimeset gives the same types
// through it as alone, starts it when there is none, and loses nothing when
// it is slow, killed or raced; the service ends when idle, talks only to its
// own user and ignores clients that do not follow its protocol.
#include "DetectorServices.h"
#include "TestFiles.h"
#include "Watchdog.h"

#include <AttributeFormat.h>
#include <DetectorName.h>
#include <DetectorService.h>
#include <Node.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>
#include <utility>

using namespace testing_files;
using std::chrono::milliseconds;
using std::chrono::seconds;
using std::chrono::steady_clock;

static const char* const kMimeset = TEST_HELPER_DIR "/mimeset";
static const int kPatience = DETECTOR_PATIENCE_MS;
static const char* const kProbe = DETECTOR_PROBE_PATH;

// What mimeset did to one file.
struct Outcome {
	int exitStatus;
	std::string err;
	std::string type;

	bool operator==(const Outcome& other) const
	{
		return exitStatus == other.exitStatus && err == other.err && type == other.type;
	}
};

static std::ostream& operator<<(std::ostream& out, const Outcome& outcome)
{
	return out << "{exit " << outcome.exitStatus << ", type \"" << outcome.type << "\", err \""
		<< outcome.err << "\"}";
}

// The bytes the service has read so far, from its I/O counters.
static long long bytes_read_by(pid_t process)
{
	std::ifstream io("/proc/" + std::to_string(process) + "/io");
	std::string name;
	long long value = 0;
	while (io >> name >> value) {
		if (name == "rchar:")
			return value;
	}
	return -1;
}

// A file's type as the storage kit reads it: type code and value.
static std::pair<type_code, std::string> kit_type(const std::string& path)
{
	BNode node(path.c_str());
	attr_info info;
	status_t status = node.GetAttrInfo(B_FILE_TYPE_ATTRIBUTE, &info);
	if (status != B_OK)
		return {0, "GetAttrInfo: " + std::to_string(status)};
	std::string value(info.size, '\0');
	ssize_t read = node.ReadAttr(B_FILE_TYPE_ATTRIBUTE, info.type, 0, value.data(), value.size());
	value.resize(std::max<ssize_t>(0, read));
	return {info.type, value};
}

static std::string tar_gz_bytes(const ScratchDirectory& scratch)
{
	WriteFile(scratch / "member.txt", PlainTextBytes());
	RunShell("cd '" + scratch.Path() + "' && tar czf archive.tar.gz member.txt");
	return ReadFile(scratch / "archive.tar.gz");
}

// Files of many kinds: every fixture, and some written here.
static std::map<std::string, std::string> sample_files(const ScratchDirectory& scratch)
{
	std::map<std::string, std::string> files;
	for (const char* family : {"detection", "families"}) {
		for (const auto& entry :
			std::filesystem::directory_iterator(std::string(TEST_FIXTURE_DIR) + "/" + family)) {
			if (entry.path().filename() != "README.md")
				files[family + ("-" + entry.path().filename().string())] = ReadFile(entry.path());
		}
	}
	files["text"] = PlainTextBytes();
	files["c"] = CSourceBytes();
	files["png"] = PngBytes();
	files["jpeg"] = JpegBytes();
	files["pdf"] = PdfBytes();
	files["zip"] = ZipBytes();
	files["tar.gz"] = tar_gz_bytes(scratch);
	files["xml"] = "<?xml version=\"1.0\"?>\n<catalog><book id=\"1\"/></catalog>\n";
	files["svg"] = "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
		"width=\"4\" height=\"4\"><rect width=\"4\" height=\"4\"/></svg>\n";
	files["html"] = "<!DOCTYPE html>\n<html><head><title>t</title></head><body>hi</body></html>\n";
	files["shell"] = "#!/bin/sh\necho hello\n";
	files["python"] = "#!/usr/bin/env python3\nimport sys\nprint(sys.argv)\n";
	files["json"] = "{\"name\": \"value\", \"list\": [1, 2, 3]}\n";
	files["eps"] = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\nshowpage\n";
	files["binary"] = std::string("\x01\x02\x03\x04\xfe\xff\x00\x10 some bytes", 20);
	files["empty"] = "";
	return files;
}

class DetectorTest : public ::testing::Test {
protected:
	void TearDown() override
	{
		EXPECT_TRUE(EndDetectorServices(fRuntime.Path()));
		EXPECT_TRUE(DetectorProcesses(fRuntime.Path()).empty());
	}

	std::vector<std::string> Environment(bool service) const
	{
		return {service ? "XDG_RUNTIME_DIR=" + fRuntime.Path() : "XDG_RUNTIME_DIR"};
	}

	// mimeset on the file, with the runtime directory or without one; the
	// path in its messages is written FILE.
	Outcome Mimeset(const std::string& path, bool service = true) const
	{
		ProgramRun run = RunProgram({kMimeset, path}, Environment(service), 30);
		for (size_t at; (at = run.err.find(path)) != std::string::npos;)
			run.err.replace(at, path.size(), "FILE");
		return {run.exitStatus, run.err, RawAttribute(path, "BEOS:TYPE")};
	}

	// The one socket, once a service listens there, and its process.
	pid_t WaitForService(std::string* socket = nullptr) const
	{
		Watchdog watchdog(seconds(20), "waiting for the detection service");
		while (true) {
			std::vector<std::string> sockets = ServiceSockets(fRuntime.Path());
			pid_t process = sockets.size() == 1 ? ServicePid(sockets[0]) : -1;
			if (process > 0) {
				if (socket != nullptr)
					*socket = sockets[0];
				return process;
			}
			std::this_thread::sleep_for(milliseconds(10));
		}
	}

	// A service, started by typing a file.
	pid_t StartService(std::string* socket = nullptr)
	{
		WriteFile(fFiles / "starter", PngBytes());
		EXPECT_EQ(Mimeset(fFiles / "starter").type, Typed("image/png"));
		return WaitForService(socket);
	}

	std::string Probe(const std::string& socket, const char* mode, const std::string& file,
		const std::vector<std::string>& prefix = {}) const
	{
		std::vector<std::string> argv = prefix;
		argv.insert(argv.end(), {kProbe, socket, mode, file});
		return RunProgram(argv, {}, 30).out;
	}

	static std::string Typed(const char* type) { return std::string(type) + '\0'; }

	ScratchDirectory fRuntime;
	ScratchDirectory fFiles;
};

TEST_F(DetectorTest, GivesTheTypesMimesetFindsAlone)
{
	ScratchDirectory scratch;
	std::map<std::string, std::string> files = sample_files(scratch);
	pid_t service = StartService();
	for (const auto& [name, content] : files) {
		SCOPED_TRACE(name);
		WriteFile(fFiles / ("alone-" + name), content);
		WriteFile(fFiles / ("served-" + name), content);
		Outcome alone = Mimeset(fFiles / ("alone-" + name), false);
		long long before = bytes_read_by(service);
		Outcome served = Mimeset(fFiles / ("served-" + name));
		EXPECT_EQ(served, alone);
		// The service examined the file itself (mimeset asks nothing of an empty one).
		long long read = bytes_read_by(service) - before;
		EXPECT_GE(read, static_cast<long long>(std::min<size_t>(content.size(), 65536)));
	}
	EXPECT_EQ(ServicePid(ServiceSockets(fRuntime.Path()).at(0)), service);
}

// mimeset's client writes a type in the storage kit's format
// (AttributeFormat.h), from the service's answer as mimeset-alone does
// through BNode: BNode reads both back, type code and all, and a type BNode
// wrote is one that neither replaces. The client's copy has no
// mimeset-alone beside it once its service listens, so that what it
// leaves is its own doing.
TEST_F(DetectorTest, MimesetAndTheStorageKitKeepOneAttributeFormat)
{
	ScratchDirectory prefix;
	CopyPrograms(prefix.Path(), {"mimeset", "tailwright-detector"});
	const std::string client = prefix / TEST_PRIVATE_DIR "/mimeset";
	WriteFile(fFiles / "starter", PngBytes());
	RunProgram({client, fFiles / "starter"}, Environment(true), 30);
	WaitForService();
	ASSERT_TRUE(std::filesystem::remove(prefix / TEST_PRIVATE_DIR "/mimeset-alone"));

	const std::string kept("text/x-kept", 12);
	const struct { const char* way; std::string program; bool service; } ways[] = {
		{"served", client, true},
		{"falling-back", kMimeset, false},
		{"alone", TEST_HELPER_DIR "/mimeset-alone", false},
	};
	for (const auto& way : ways) {
		SCOPED_TRACE(way.way);
		const std::string untyped = fFiles / (way.way + std::string("-untyped"));
		const std::string typed = fFiles / (way.way + std::string("-typed"));
		WriteFile(untyped, PdfBytes());
		WriteFile(typed, PdfBytes());
		ASSERT_EQ(BNode(typed.c_str()).WriteAttr(B_FILE_TYPE_ATTRIBUTE, B_MIME_STRING_TYPE, 0,
			kept.data(), kept.size()), 12);
		for (const std::string& path : {untyped, typed}) {
			ProgramRun run = RunProgram({way.program, path}, Environment(way.service), 30);
			EXPECT_EQ(run.exitStatus, 0) << run.err;
			EXPECT_EQ(RawAttribute(path, "BEOS:TYPE#type"), MIME_STRING_TYPE_CODE_BYTES);
		}
		EXPECT_EQ(kit_type(untyped),
			std::make_pair(B_MIME_STRING_TYPE, Typed("application/pdf")));
		EXPECT_EQ(kit_type(typed), std::make_pair(B_MIME_STRING_TYPE, kept));
	}
}

TEST_F(DetectorTest, StartsOnDemandDetachedAndEndsWhenIdle)
{
	EXPECT_TRUE(ServiceSockets(fRuntime.Path()).empty());
	std::string socket;
	auto started = steady_clock::now();
	pid_t service = StartService(&socket);

	// Private to the user, and on its own: no descriptor of its starter, no
	// session or parent it shares with the test.
	struct stat status;
	ASSERT_EQ(stat((fRuntime / "tailwright-detector").c_str(), &status), 0);
	EXPECT_EQ(status.st_mode & 0777, 0700u);
	EXPECT_NE(getsid(service), getsid(0));
	for (int stream = 0; stream < 3; stream++) {
		EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(service) + "/fd/"
			+ std::to_string(stream)), "/dev/null");
	}
	// Its own: the lock, sockets, the text its workers warm up on, the sets
	// they wait on, and the magic database a worker may be loading just then.
	for (const auto& entry : std::filesystem::directory_iterator(
			"/proc/" + std::to_string(service) + "/fd")) {
		std::error_code gone;
		std::string target = std::filesystem::read_symlink(entry.path(), gone);
		EXPECT_TRUE(gone || target == "/dev/null" || target.starts_with("socket:")
			|| target.starts_with("/memfd:warm-up") || target == "anon_inode:[eventpoll]"
			|| target.starts_with(fRuntime.Path()) || target == "/etc/magic"
			|| target.starts_with("/usr/share/misc/magic"))
			<< target;
	}

	// It ends once nobody has asked for a while, and takes its socket along.
	{
		Watchdog watchdog(seconds(30), "the idle end of the detection service");
		while (!HasEnded(service))
			std::this_thread::sleep_for(milliseconds(20));
	}
	auto lived = steady_clock::now() - started;
	EXPECT_GE(lived, DetectorService::kIdleTime);
	EXPECT_FALSE(Exists(socket));
	EXPECT_TRUE(Exists(socket.substr(0, socket.size() - 7) + ".lock"));
}

TEST_F(DetectorTest, NoRuntimeDirectoryNoService)
{
	WriteFile(fFiles / "invoice", PdfBytes());
	EXPECT_EQ(Mimeset(fFiles / "invoice", false).type, Typed("application/pdf"));
	EXPECT_TRUE(DetectorProcesses(fRuntime.Path()).empty());

	// Nor without a detector beside mimeset, where none is made.
	ScratchDirectory prefix;
	CopyPrograms(prefix.Path(), {"mimeset"});
	WriteFile(fFiles / "photo", JpegBytes());
	RunProgram({prefix / TEST_PRIVATE_DIR "/mimeset", fFiles / "photo"}, Environment(true), 30);
	EXPECT_EQ(RawAttribute(fFiles / "photo", "BEOS:TYPE"), Typed("image/jpeg"));
	EXPECT_FALSE(Exists(fRuntime / "tailwright-detector"));
}

TEST_F(DetectorTest, OneServiceForEachDatabase)
{
	ScratchDirectory dataHome;
	pid_t first = StartService();
	WriteFile(fFiles / "other", PngBytes());
	RunProgram({kMimeset, fFiles / "other"},
		{"XDG_RUNTIME_DIR=" + fRuntime.Path(), "XDG_DATA_HOME=" + dataHome.Path()}, 30);
	EXPECT_EQ(RawAttribute(fFiles / "other", "BEOS:TYPE"), Typed("image/png"));
	// Its socket is there from its bind on; it answers from its listen on.
	Watchdog watchdog(seconds(20), "waiting for the second service");
	std::vector<pid_t> listening;
	while (listening.size() < 2) {
		std::this_thread::sleep_for(milliseconds(10));
		listening.clear();
		for (const std::string& socket : ServiceSockets(fRuntime.Path())) {
			if (pid_t process = ServicePid(socket); process > 0)
				listening.push_back(process);
		}
	}
	pid_t second = listening[0] == first ? listening[1] : listening[0];
	EXPECT_GT(second, 0);
	EXPECT_NE(second, first);
}

TEST_F(DetectorTest, AnUpdatedDatabaseEndsTheService)
{
	ScratchDirectory dataHome;
	std::filesystem::create_directory(dataHome / "mime");
	const std::vector<std::string> environment = {"XDG_RUNTIME_DIR=" + fRuntime.Path(),
		"XDG_DATA_HOME=" + dataHome.Path()};
	WriteFile(fFiles / "starter", PngBytes());
	RunProgram({kMimeset, fFiles / "starter"}, environment, 30);
	pid_t first = WaitForService();

	// As update-mime-database does, a file of the directory is replaced.
	WriteFile(dataHome / "mime/globs2", "");
	WriteFile(fFiles / "invoice", PdfBytes());
	ProgramRun run = RunProgram({kMimeset, fFiles / "invoice"}, environment, 30);
	EXPECT_EQ(run.exitStatus, 0) << run.err;
	EXPECT_EQ(RawAttribute(fFiles / "invoice", "BEOS:TYPE"), Typed("application/pdf"));
	// At once, not when idle.
	auto asked = steady_clock::now();
	Watchdog watchdog(seconds(20), "the end of the outdated service");
	while (!HasEnded(first))
		std::this_thread::sleep_for(milliseconds(10));
	EXPECT_LT(steady_clock::now() - asked, DetectorService::kIdleTime);
}

TEST_F(DetectorTest, RefusesAPeerOfAnotherUser)
{
	if (geteuid() != 0)
		GTEST_SKIP() << "needs root, to run a client as nobody";
	if (std::string closed = ClosedToOthers(fFiles.Path()); !closed.empty())
		GTEST_SKIP() << closed;
	std::string socket;
	pid_t service = StartService(&socket);
	// Open the way to the socket, so that only the service's own check stands.
	ScratchDirectory prefix;
	CopyPrograms(prefix.Path(), {"mimeset", "tailwright-detector"});
	std::filesystem::copy_file(kProbe, prefix / "bin/detector_probe");
	chmod(prefix.Path().c_str(), 0755);
	chmod(fRuntime.Path().c_str(), 0755);
	chmod((fRuntime / "tailwright-detector").c_str(), 0755);
	chmod(socket.c_str(), 0777);
	chmod(fFiles.Path().c_str(), 0777);
	WriteFile(fFiles / "photo", PngBytes());
	chmod((fFiles / "photo").c_str(), 0666);
	const std::vector<std::string> asNobody = {"setpriv", "--reuid=65534", "--regid=65534",
		"--clear-groups"};

	std::vector<std::string> argv = asNobody;
	argv.insert(argv.end(), {prefix / "bin/detector_probe", socket, "request", fFiles / "photo"});
	ProgramRun probe = RunProgram(argv, {}, 30);
	EXPECT_EQ(probe.out, "closed\n") << probe.err;

	// Its mimeset types the file by itself: the directory is not its own.
	argv = asNobody;
	argv.insert(argv.end(), {prefix / TEST_PRIVATE_DIR "/mimeset", fFiles / "photo"});
	ProgramRun run = RunProgram(argv, Environment(true), 30);
	EXPECT_EQ(run.exitStatus, 0) << run.err;
	EXPECT_EQ(RawAttribute(fFiles / "photo", "BEOS:TYPE"), Typed("image/png"));

	EXPECT_EQ(Probe(socket, "request", fFiles / "photo"), "typed image/png\n");
	EXPECT_EQ(ServicePid(socket), service);
}

TEST_F(DetectorTest, IgnoresClientsThatDoNotFollowTheProtocol)
{
	std::string socket;
	pid_t service = StartService(&socket);
	WriteFile(fFiles / "photo", PngBytes());
	for (const char* mode : {"garbage", "no-fd", "two-fds", "oversized", "silent"})
		EXPECT_EQ(Probe(socket, mode, fFiles / "photo"), "closed\n") << mode;
	// Anything but a regular file is not examined.
	ASSERT_EQ(mkfifo((fFiles / "fifo").c_str(), 0600), 0);
	EXPECT_EQ(Probe(socket, "request", fFiles / "fifo"), "cannot tell\n");
	EXPECT_EQ(Probe(socket, "request", fFiles.Path()), "cannot tell\n");

	EXPECT_EQ(Probe(socket, "request", fFiles / "photo"), "typed image/png\n");
	EXPECT_EQ(ServicePid(socket), service);
}

TEST_F(DetectorTest, KillingTheServiceLosesNoFile)
{
	const std::string kinds[] = {PngBytes(), PlainTextBytes(), PdfBytes(), CSourceBytes()};
	const int kFiles = 48;
	std::vector<std::string> expected;
	for (int i = 0; i < kFiles; i++) {
		WriteFile(fFiles / ("alone-" + std::to_string(i)), kinds[i % 4]);
		expected.push_back(Mimeset(fFiles / ("alone-" + std::to_string(i)), false).type);
		WriteFile(fFiles / std::to_string(i), kinds[i % 4]);
	}
	pid_t service = StartService();

	// Four clients at a time; the service is killed when a third is done.
	Watchdog watchdog(seconds(100), "the batch with a killed service");
	std::atomic<int> next{0};
	std::atomic<int> done{0};
	std::vector<std::thread> clients;
	for (int c = 0; c < 4; c++) {
		clients.emplace_back([&] {
			for (int i; (i = next++) < kFiles; done++)
				RunProgram({kMimeset, fFiles / std::to_string(i)}, Environment(true), 30);
		});
	}
	while (done < kFiles / 3)
		std::this_thread::sleep_for(milliseconds(1));
	kill(service, SIGKILL);
	for (std::thread& client : clients)
		client.join();
	for (int i = 0; i < kFiles; i++)
		EXPECT_EQ(RawAttribute(fFiles / std::to_string(i), "BEOS:TYPE"), expected[i]) << i;

	// Killed while it holds a request: the client gets its answer elsewhere.
	pid_t nextService = WaitForService();
	EXPECT_NE(nextService, service);
	kill(nextService, SIGSTOP);
	WriteFile(fFiles / "held", PdfBytes());
	std::thread held([&] { Mimeset(fFiles / "held"); });
	std::this_thread::sleep_for(milliseconds(kPatience / 3));
	kill(nextService, SIGKILL);
	held.join();
	EXPECT_EQ(RawAttribute(fFiles / "held", "BEOS:TYPE"), Typed("application/pdf"));
}

TEST_F(DetectorTest, RacingMimesetsLeaveOneService)
{
	const int kRacers = 8;
	std::vector<std::thread> racers;
	for (int i = 0; i < kRacers; i++) {
		WriteFile(fFiles / std::to_string(i), PngBytes());
		racers.emplace_back([this, i] { Mimeset(fFiles / std::to_string(i)); });
	}
	for (std::thread& racer : racers)
		racer.join();
	for (int i = 0; i < kRacers; i++)
		EXPECT_EQ(RawAttribute(fFiles / std::to_string(i), "BEOS:TYPE"), Typed("image/png"));

	// The losers end at once; what stays is the one that listens.
	pid_t service = WaitForService();
	Watchdog watchdog(seconds(20), "the losers of the race");
	while (DetectorProcesses(fRuntime.Path()).size() > 1)
		std::this_thread::sleep_for(milliseconds(10));
	EXPECT_EQ(DetectorProcesses(fRuntime.Path()), std::vector<pid_t>{service});
	EXPECT_EQ(ServiceSockets(fRuntime.Path()).size(), 1u);
}

TEST_F(DetectorTest, ReplacesTheSocketOfADeadService)
{
	std::string socket;
	pid_t dead = StartService(&socket);
	kill(dead, SIGKILL);
	while (!HasEnded(dead))
		std::this_thread::sleep_for(milliseconds(5));
	ASSERT_TRUE(Exists(socket));
	EXPECT_EQ(Probe(socket, "request", fFiles / "starter"), "refused\n");

	WriteFile(fFiles / "invoice", PdfBytes());
	EXPECT_EQ(Mimeset(fFiles / "invoice").type, Typed("application/pdf"));
	pid_t service = WaitForService();
	EXPECT_NE(service, dead);
	WriteFile(fFiles / "photo", JpegBytes());
	EXPECT_EQ(Probe(socket, "request", fFiles / "photo"), "typed image/jpeg\n");
}

TEST_F(DetectorTest, ASlowServiceIsNotWaitedFor)
{
	std::string socket;
	pid_t service = StartService(&socket);
	kill(service, SIGSTOP);
	{
		Watchdog watchdog(seconds(10), "waiting for the service to stop");
		while (!HasStopped(service))
			std::this_thread::sleep_for(milliseconds(1));
	}
	WriteFile(fFiles / "photo", JpegBytes());
	auto start = steady_clock::now();
	Outcome outcome = Mimeset(fFiles / "photo");
	auto took = steady_clock::now() - start;
	std::vector<std::string> sockets = ServiceSockets(fRuntime.Path());
	kill(service, SIGCONT);
	EXPECT_EQ(outcome.type, Typed("image/jpeg"));
	EXPECT_EQ(outcome.err, "");
	EXPECT_GE(took, milliseconds(kPatience))
		<< "mimeset did not wait for " << socket << " (" << service << "); sockets after it: "
		<< ::testing::PrintToString(sockets);
	EXPECT_LT(took, milliseconds(kPatience) + seconds(3));
}

// Listens at the socket of a dead service and answers each connection as
// `mode` says, until stopped.
class FakeService {
public:
	FakeService(const std::string& socketPath, std::string mode)
		:
		fPath(socketPath),
		fMode(std::move(mode)),
		fListening(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0))
	{
		sockaddr_un address = {};
		address.sun_family = AF_UNIX;
		strncpy(address.sun_path, fPath.c_str(), sizeof(address.sun_path) - 1);
		unlink(fPath.c_str());
		EXPECT_EQ(bind(fListening, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
		EXPECT_EQ(listen(fListening, 4), 0);
		fThread = std::thread([this] { _Serve(); });
	}

	~FakeService()
	{
		shutdown(fListening, SHUT_RDWR);
		fThread.join();
		close(fListening);
		unlink(fPath.c_str());
	}

private:
	void _Serve()
	{
		for (int connection; (connection = accept(fListening, nullptr, nullptr)) >= 0;) {
			char request[64];
			recv(connection, request, sizeof(request), 0);
			if (fMode == "wait")
				std::this_thread::sleep_for(milliseconds(kPatience * 2));
			else if (fMode != "close")
				send(connection, fMode.data(), fMode.size(), MSG_NOSIGNAL);
			close(connection);
		}
	}

	std::string fPath;
	std::string fMode;
	int fListening;
	std::thread fThread;
};

TEST_F(DetectorTest, AServiceThatFailsOnlyMeansDetectingAlone)
{
	std::string socket;
	pid_t service = StartService(&socket);
	kill(service, SIGKILL);
	while (!HasEnded(service))
		std::this_thread::sleep_for(milliseconds(5));
	// Closed unanswered, silent too long, unable to tell, and nonsense: a
	// type that is none, an answer of no kind, a type too long.
	const std::string modes[] = {"close", "wait", "F", "Tnonsense", "Ttext/plain\n", "X",
		"T" + std::string(300, 'a') + "/b"};
	for (const std::string& mode : modes) {
		SCOPED_TRACE(mode);
		std::string path = fFiles / ("file-" + std::to_string(&mode - modes));
		WriteFile(path, PdfBytes());
		{
			FakeService fake(socket, mode);
			Outcome outcome = Mimeset(path);
			EXPECT_EQ(outcome.exitStatus, 0);
			EXPECT_EQ(outcome.err, "");
			EXPECT_EQ(outcome.type, Typed("application/pdf"));
		}
		EXPECT_TRUE(DetectorProcesses(fRuntime.Path()).empty());
	}
}

TEST_F(DetectorTest, ArmedFaultsStayWithTheirMimeset)
{
	WriteFile(fFiles / "photo", PngBytes());
	ProgramRun run = RunProgram({kMimeset, fFiles / "photo"},
		{"XDG_RUNTIME_DIR=" + fRuntime.Path(), "TAILWRIGHT_FAULTS=fsetxattr=EIO"}, 30);
	// The fault is mimeset's own: it says it could not write the type.
	EXPECT_EQ(run.exitStatus, 1);
	EXPECT_NE(run.err.find("cannot write the type of"), std::string::npos) << run.err;
	EXPECT_EQ(RawAttribute(fFiles / "photo", "BEOS:TYPE"), "<none>");

	// The service it starts leaves them behind.
	pid_t started = WaitForService();
	std::ifstream environ("/proc/" + std::to_string(started) + "/environ", std::ios::binary);
	std::string environment((std::istreambuf_iterator<char>(environ)),
		std::istreambuf_iterator<char>());
	EXPECT_NE(environment.find("XDG_RUNTIME_DIR=" + fRuntime.Path()), std::string::npos);
	EXPECT_EQ(environment.find("TAILWRIGHT_FAULTS"), std::string::npos);
}

// The service's workers, told by name from its other threads (its
// listening thread, and those a sanitizer's runtime starts).
static size_t worker_count(pid_t process)
{
	size_t count = 0;
	for (const auto& task :
		std::filesystem::directory_iterator("/proc/" + std::to_string(process) + "/task")) {
		std::string name;
		std::getline(std::ifstream(task.path() / "comm"), name);
		count += name == DetectorService::kWorkerName;
	}
	return count;
}

TEST_F(DetectorTest, ManyClientsAtOnceAreBounded)
{
	pid_t service = StartService();
	const int kClients = 48;
	auto burst = [&](const char* prefix) {
		std::vector<std::thread> clients;
		for (int i = 0; i < kClients; i++) {
			std::string path = fFiles / (prefix + std::to_string(i));
			WriteFile(path, i % 2 == 0 ? PlainTextBytes() + "\n\n" : JpegBytes());
			clients.emplace_back([this, path] { Mimeset(path); });
		}
		for (std::thread& client : clients)
			client.join();
		for (int i = 0; i < kClients; i++) {
			std::string type = RawAttribute(fFiles / (prefix + std::to_string(i)), "BEOS:TYPE");
			EXPECT_EQ(type, i % 2 == 0 ? "<none>" : Typed("image/jpeg")) << prefix << i;
		}
	};
	burst("served-");
	size_t workers = worker_count(service);
	EXPECT_GE(workers, 1u);
	EXPECT_LE(workers, DetectorService::kMaxWorkers);

	// Stopped, with its backlog full: the clients beyond it are refused at
	// once, those in it wait their patience out; all detect by themselves.
	kill(service, SIGSTOP);
	Watchdog watchdog(seconds(60), "clients of a stopped service");
	burst("stopped-");
	kill(service, SIGCONT);
	EXPECT_EQ(DetectorProcesses(fRuntime.Path()), std::vector<pid_t>{service});
}
