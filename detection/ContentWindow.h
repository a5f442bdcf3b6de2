// ContentWindow: the first bytes of an open file, read once on first need.
//
// The rules that judge content look at most a few tens of KiB into a file;
// the window reads that much at most, once, whatever the rules ask, so a
// file is read the same way whichever rule asks first. A read that fails
// shows no content: the rules then find no evidence, never a wrong one.
// Used by one thread at a time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class ContentWindow {
public:
	// How far into a file any rule looks.
	static constexpr size_t kLimit = 64 * 1024;

	explicit ContentWindow(int fd);

	// Up to `length` bytes from the start (at most kLimit), fewer at the
	// end of the file.
	std::string_view Head(size_t length);
	// Whether the read failed, so that the content shown says nothing.
	bool Failed();

private:
	void _Read();

	int fFd;
	bool fRead;
	bool fFailed;
	std::string fBytes;
};
