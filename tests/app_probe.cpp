// A tiny application for the application tests: it says on standard output
// which hooks ran, one line each, and quits when its standard input ends.
// The signature comes from $PROBE_SIGNATURE, so that tests do not meet.
#include <Application.h>
#include <Entry.h>
#include <Message.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

static void Say(const std::string& line)
{
	printf("%s\n", line.c_str());
	fflush(stdout);
}

class Probe : public BApplication {
public:
	Probe(const char* signature) : BApplication(signature) {}

	void ArgvReceived(int32 argc, char** argv) override
	{
		std::string line("argv");
		for (int32 index = 1; index < argc; index++)
			line += (index == 1 ? " " : "|") + std::string(argv[index]);
		Say(line);
	}

	void RefsReceived(BMessage* message) override
	{
		std::string line("refs");
		entry_ref ref;
		for (int32 index = 0; message->FindRef("refs", index, &ref) == B_OK; index++)
			line += (index == 0 ? " " : "|") + std::string(ref.name);
		Say(line);
	}

	void ReadyToRun() override { Say("ready"); }
	void AppActivated(bool active) override { Say(active ? "activated" : "deactivated"); }
};

int main()
{
	const char* signature = getenv("PROBE_SIGNATURE");
	new Probe(signature != nullptr ? signature : "application/x-vnd.tailwright-probe");
	std::thread([] {
		char byte;
		while (read(STDIN_FILENO, &byte, 1) > 0) {
		}
		be_app->PostMessage(B_QUIT_REQUESTED);
	}).detach();
	be_app->Run();
	Say("end");
	return 0;
}
