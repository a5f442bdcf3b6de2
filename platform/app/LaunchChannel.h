// LaunchChannel: how a second launch of a single-launch application reaches
// the instance that already runs: a Unix stream socket private to the user.
//
// The socket and its lock file live in $XDG_RUNTIME_DIR/app-launch, or in
// /tmp/app-launch-<uid> without one: a directory created 0700 and used only
// while the user owns it and nobody else may enter it. Both are named after
// the signature, sanitised. The instance holds an exclusive flock on the
// lock file for as long as it listens, so a socket that a dead instance left
// is known to be stale and is replaced.
//
// A launch is one flattened BMessage of at most kMaxLaunchSize bytes, after
// which the sender shuts down its side; the receiver answers one byte when it
// has taken the launch. The receiver talks only to peers of its own user
// (SO_PEERCRED) and takes only what ParseLaunch() accepts; anything else is
// dropped without an answer. A peer gets a few seconds for its bytes.
//
// Threading: Open() and Close() on one thread. The receiver runs on the
// listener thread and must not wait for the thread that calls Close().
#pragma once

#include <OS.h>
#include <String.h>

#include <functional>

class BMessage;

class LaunchChannel {
public:
	// Takes a launch; B_OK tells the sender that it was taken.
	typedef std::function<status_t(const BMessage& launch)> Receiver;

	static constexpr size_t kMaxLaunchSize = 1 << 20;

	explicit LaunchChannel(const char* signature);
	~LaunchChannel();  // closes

	// Makes this process the instance, which then listens (*handedOver
	// false), or hands `launch` to the instance that runs (*handedOver true).
	// An error leaves the process on its own, with no channel.
	status_t Open(const BMessage& launch, Receiver receiver, bool* handedOver);
	// Stops listening and leaves the channel to the next instance.
	void Close();

	// Where the channel of a signature lives; makes the directory if needed.
	static status_t GetAddress(const char* signature, BString* socketPath,
		BString* lockPath);
	// The bytes of a launch as its message: B_SILENT_RELAUNCH, or
	// B_REFS_RECEIVED with at least one ref under "refs". Anything else,
	// whatever the bytes, gives an error.
	static status_t ParseLaunch(const void* data, size_t size, BMessage* launch);

private:
	status_t _Claim();
	status_t _Listen();
	status_t _HandOver(const BMessage& launch) const;
	static status_t _ListenerEntry(void* channel);
	void _Serve();
	void _Answer(int connection);
	status_t _ReadLaunch(int connection, BMessage* launch) const;

	BString fSignature;
	BString fSocketPath;
	BString fLockPath;
	Receiver fReceiver;
	int fLockFd;
	int fListenFd;
	int fStopFd;
	thread_id fListener;
};
