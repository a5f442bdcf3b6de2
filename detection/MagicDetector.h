// MagicDetector: the type mimeset writes for the content of an open file.
//
// It keeps one libmagic cookie loaded, so that the detection service can
// type many files with what it loaded and compiled once, and mimeset's own
// detection is the same code run once. libmagic's answer is named as the
// freedesktop database names it and judged by the detection policy
// (Policy.h). A cookie is not thread-safe: one detector per thread.
#pragma once

#include <SupportDefs.h>

#include <string>

typedef struct magic_set* magic_t;
struct Rule;

// What could not be done and why, in mimeset's words.
struct DetectionFailure {
	const char* what = "";
	std::string why;
};

class MagicDetector {
public:
	MagicDetector();  // opens and loads the cookie
	~MagicDetector();
	MagicDetector(const MagicDetector&) = delete;
	MagicDetector& operator=(const MagicDetector&) = delete;

	// Whether the magic database is loaded.
	bool IsLoaded() const { return fLoaded; }

	// Types a line of text held in memory, so that the first text file
	// asked for does not pay for the first use of libmagic's text tests
	// and of the databases the second opinions read.
	void Warm();

	// B_OK with the type of the content of `fd`, "" when the content names
	// no format; an error with `failure` filled in otherwise. `fd` is a
	// regular file, read from its start; its offset is left as it was.
	// Where `decidedBy` is given, it names the policy's row that gave the type.
	status_t Detect(int fd, std::string* type, DetectionFailure* failure,
		const Rule** decidedBy = nullptr);

private:
	bool _Describe(int fd, std::string* type);
	void _Refine(int fd, std::string* type);

	magic_t fCookie;
	int fOpenError;
	bool fLoaded;
};
