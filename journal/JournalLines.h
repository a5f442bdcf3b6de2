// The journal's lines (RenameJournal.h), read a block at a time: forwards
// from any place in it, or backwards from its end. A job may leave a journal
// of many megabytes and a restored or damaged one may hold a gigabyte, so
// neither the memory of a read nor, from the end, its time may grow with
// it. A line longer than any record (kMaxLine) is passed over, never held.
#pragma once

#include <File.h>

#include <functional>
#include <string_view>

class JournalLines {
public:
	// Far more than a record of two paths of PATH_MAX bytes, escaped.
	static constexpr size_t kMaxLine = 32 * 1024;

	// Each line's text (without its line break) and where it starts.
	using Each = std::function<void(std::string_view line, off_t offset)>;
	// The same, going on while it returns true.
	using EachBackwards = std::function<bool(std::string_view line, off_t offset)>;

	explicit JournalLines(BFile* file) : fFile(file) {}

	// Every line that starts at `from` or after it, to the end; a last line
	// without its line break (a write cut short) too.
	status_t Forwards(off_t from, const Each& each);
	// The lines before `end`, the last first.
	status_t Backwards(off_t end, const EachBackwards& each);

private:
	BFile* fFile;
};
