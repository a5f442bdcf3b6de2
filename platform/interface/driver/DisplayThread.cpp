// The display thread waits in FLTK's event loop. Requests from other threads
// sit in one queue; the first request into an empty queue wakes the loop with
// Fl::awake(), whose callback runs the queue from inside whatever event loop
// is waiting, the nested one of an open menu included. Modal work runs from
// the outermost loop only, so two menus never nest.

#include "DisplayThread.h"

#include "Answer.h"
#include "PixelScale.h"
#include "ScreenScale.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// What the display thread shares with the others. Never deleted: the
// thread serves until the process ends.
struct State {
	std::mutex lock;
	std::condition_variable changed;
	std::deque<std::function<void()>> requests;
	std::deque<std::function<void()>> modal;
	bool drainScheduled = false;
	bool ready = false;
	bool stopping = false;
	bool stopped = false;
	std::thread::id thread;
	status_t status = B_NO_INIT;
};

State* gState = nullptr;
std::once_flag gStartOnce;

// How long the end of the process waits for the loop to leave FLTK.
constexpr auto kStopTimeout = std::chrono::seconds(2);

// Labels fit the small fixed frames of the windows at this size, in units.
constexpr int kLabelSize = 12;

bool pop(std::deque<std::function<void()>>& queue, std::function<void()>* request)
{
	std::lock_guard<std::mutex> lock(gState->lock);
	if (queue.empty()) {
		if (&queue == &gState->requests)
			gState->drainScheduled = false;
		return false;
	}
	*request = std::move(queue.front());
	queue.pop_front();
	return true;
}

void drain_requests(void*)
{
	std::function<void()> request;
	while (pop(gState->requests, &request))
		request();
}

// Helvetica's metrics are those the windows were laid out for; fontconfig
// gives a font made to them (Nimbus Sans, Liberation Sans), or its sans.
void set_look()
{
	Fl::set_font(FL_HELVETICA, " Helvetica");
	Fl::set_font(FL_HELVETICA_BOLD, "BHelvetica");
	FL_NORMAL_SIZE = PixelScale::Pixels(kLabelSize);
	Fl::scheme("gtk+");
	Fl::background(216, 216, 216);
	Fl::visible_focus(1);
}

bool stopping()
{
	std::lock_guard<std::mutex> lock(gState->lock);
	return gState->stopping;
}

void run_loop(Display* display)
{
	fl_open_display(display);
	// FLTK 1.3 has no scaling of its own: the drivers scale what they make.
	PixelScale::Set(screen_scale(XResourceManagerString(display), getenv("GDK_SCALE")));
	Fl::lock();
	set_look();
	{
		std::lock_guard<std::mutex> lock(gState->lock);
		gState->ready = true;
	}
	gState->changed.notify_all();
	std::function<void()> modal;
	while (!stopping()) {
		Fl::wait(1e20);
		while (pop(gState->modal, &modal))
			modal();
	}
	Fl::unlock();
	{
		std::lock_guard<std::mutex> lock(gState->lock);
		gState->stopped = true;
	}
	gState->changed.notify_all();
}

// The thread must be out of FLTK before the process tears down the
// libraries' static state under it.
void stop_at_exit()
{
	std::unique_lock<std::mutex> lock(gState->lock);
	gState->stopping = true;
	lock.unlock();
	Fl::awake(static_cast<void*>(nullptr));
	lock.lock();
	gState->changed.wait_for(lock, kStopTimeout, [] { return gState->stopped; });
}

void start()
{
	gState = new State;
	Display* display = XOpenDisplay(nullptr);
	if (display == nullptr)
		return;
	std::thread thread(run_loop, display);
	std::unique_lock<std::mutex> lock(gState->lock);
	gState->thread = thread.get_id();
	thread.detach();
	gState->changed.wait(lock, [] { return gState->ready; });
	gState->status = B_OK;
	lock.unlock();
	std::atexit(stop_at_exit);
}

}  // namespace

status_t DisplayThread::Start()
{
	std::call_once(gStartOnce, start);
	return gState->status;
}

bool DisplayThread::IsCurrent()
{
	return gState != nullptr && gState->status == B_OK
		&& std::this_thread::get_id() == gState->thread;
}

void DisplayThread::Post(std::function<void()> request)
{
	bool wake;
	{
		std::lock_guard<std::mutex> lock(gState->lock);
		gState->requests.push_back(std::move(request));
		wake = !gState->drainScheduled;
		gState->drainScheduled = true;
	}
	if (wake)
		Fl::awake(drain_requests, nullptr);
}

void DisplayThread::Call(const std::function<void()>& request)
{
	if (IsCurrent()) {
		request();
		return;
	}
	Answer<bool> done;
	Post([&] {
		request();
		done.Give(true);
	});
	done.Wait();
}

void DisplayThread::PostModal(std::function<void()> request)
{
	{
		std::lock_guard<std::mutex> lock(gState->lock);
		gState->modal.push_back(std::move(request));
	}
	Fl::awake(static_cast<void*>(nullptr));
}
