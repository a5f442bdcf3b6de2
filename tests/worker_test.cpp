// The worker looper: jobs run one after another in posting order, other
// commands do nothing, and quitting waits for the jobs queued before it.
#include "TestFiles.h"

#include "JobHandler.h"
#include "twLooper.h"

#include <AppDefs.h>
#include <Entry.h>
#include <Message.h>

#include <gtest/gtest.h>

using namespace testing_files;

namespace {

BMessage Job(const std::string& path, CorrectionStyle style, uint32 what = kMsgRefs)
{
	BMessage job(what);
	entry_ref ref;
	EXPECT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK);
	job.AddRef("refs", &ref);
	AddStyle(&job, style);
	return job;
}

// Quits the worker and waits for it, as the application's Quit does.
void QuitAndWait(twLooper* worker)
{
	thread_id thread = worker->Thread();
	worker->PostMessage(B_QUIT_REQUESTED);
	status_t exitValue;
	ASSERT_EQ(wait_for_thread(thread, &exitValue), B_OK);
}

TEST(Worker, RunsJobsInPostingOrderAndFinishesThemBeforeQuitting)
{
	ScratchDirectory files;
	WriteFile(files / "a.jpg", PngBytes());
	WriteFile(files / "b.jpg", PngBytes());
	twLooper* worker = new twLooper;
	worker->Run();
	// The second job names the file the first one makes: it only finds it
	// when the first has finished.
	BMessage correct = Job(files / "a.jpg", CorrectionStyle::kCorrectOrAdd);
	BMessage remove = Job(files / "a.png", CorrectionStyle::kRemove);
	BMessage drop = Job(files / "b.jpg", CorrectionStyle::kRemove, B_SIMPLE_DATA);
	std::string printed = CaptureStdout([&] {
		worker->PostMessage(&correct);
		worker->PostMessage(&remove);
		worker->PostMessage(&drop);
		QuitAndWait(worker);
	});
	EXPECT_EQ(files.Names(), (std::vector<std::string>{"a", "b.jpg"}));
	EXPECT_EQ(printed, "file.GetAttrInfo(BEOS:TYPE)B_ENTRY_NOT_FOUND \n");
	// The caller's messages are its own: the worker consumed copies.
	EXPECT_TRUE(correct.HasRef("refs"));
}

TEST(Worker, QuitsAtOnceWhenIdle)
{
	twLooper* worker = new twLooper;
	worker->Run();
	bigtime_t start = system_time();
	QuitAndWait(worker);
	EXPECT_LT(system_time() - start, 5000000);
}

}  // namespace
