// ContentWindow: the first bytes of an open file, read on first need.
//
// The rules that judge content look at most some tens of KiB into a file.
// The window reads as far as the furthest question asked so far, once, and
// no further than kLimit, so a file is read the same way whichever rule asks
// first. A read that fails shows no content and says so (Failed), so that
// the rules find no evidence rather than a wrong one. Used by one thread at
// a time.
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
	// Whether a read failed, so that the content shown says nothing.
	bool Failed();

private:
	void _ReadTo(size_t length);

	int fFd;
	bool fAtEnd;
	bool fFailed;
	std::string fBytes;
};
