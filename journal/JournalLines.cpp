/*
 * Cuts the journal into lines from fixed blocks, in either direction. Pieces of a line that
 * crosses blocks gather in a LineBuffer, appended when reading forwards and prepended when reading
 * backwards. The callback then gets the joined text with its offset in the file; that text is a
 * view into the buffer, which is cleared for the next line.
 */
#include "JournalLines.h"

#include <cstring>
#include <string>

static constexpr size_t kBlock = 64 * 1024;

namespace {

// A line as it comes in pieces: none of it is kept once it is too long.
class LineBuffer {
public:
	void Append(const char* bytes, size_t size)
	{
		if (_Fits(size))
			fText.append(bytes, size);
	}

	void Prepend(const char* bytes, size_t size)
	{
		if (_Fits(size))
			fText.insert(0, bytes, size);
	}

	bool TooLong() const { return fTooLong; }
	std::string_view Text() const { return fText; }
	void Clear()
	{
		fText.clear();
		fTooLong = false;
	}

private:
	bool _Fits(size_t size)
	{
		// Stays set until Clear(), so a later short piece of a long line can't pass for a line.
		fTooLong = fTooLong || fText.size() + size > JournalLines::kMaxLine;
		if (fTooLong)
			fText.clear();
		return !fTooLong;
	}

	std::string fText;
	bool fTooLong = false;
};

}  // namespace

status_t JournalLines::Forwards(off_t from, const Each& each)
{
	char buffer[kBlock];
	// A line starts at `from` only where a line break ends the one before.
	off_t position = from > 0 ? from - 1 : 0;
	// With `from` 100 the read begins at byte 99: a break there ends the skipping and the first
	// line starts at 100; without one, the rest of the cut line is dropped.
	bool skipping = from > 0;
	LineBuffer line;
	off_t lineStart = position;
	for (;;) {
		ssize_t got = fFile->ReadAt(position, buffer, sizeof(buffer));
		if (got < 0)
			return static_cast<status_t>(got);
		if (got == 0)
			break;
		size_t start = 0;
		for (const char* end; (end = static_cast<const char*>(
				memchr(buffer + start, '\n', got - start))) != nullptr;) {
			size_t length = end - (buffer + start);
			if (!skipping) {
				line.Append(buffer + start, length);
				if (!line.TooLong())
					each(line.Text(), lineStart);
			}
			skipping = false;
			line.Clear();
			start += length + 1;
			lineStart = position + start;
		}
		if (!skipping)
			line.Append(buffer + start, got - start);
		position += got;
	}
	if (!skipping && !line.TooLong() && !line.Text().empty())
		each(line.Text(), lineStart);
	return B_OK;
}

status_t JournalLines::Backwards(off_t end, const EachBackwards& each)
{
	char buffer[kBlock];
	off_t position = end;
	LineBuffer line;
	// What follows the last line break is a line only when it holds something.
	bool last = true;
	while (position > 0) {
		size_t size = position < static_cast<off_t>(sizeof(buffer)) ? position : sizeof(buffer);
		position -= size;
		ssize_t got = fFile->ReadAt(position, buffer, size);
		if (got < 0)
			return static_cast<status_t>(got);
		// The block must be full: the piece already held joins directly onto its end.
		if (static_cast<size_t>(got) != size)
			return B_IO_ERROR;
		size_t stop = size;
		for (const void* found; (found = memrchr(buffer, '\n', stop)) != nullptr;) {
			size_t at = static_cast<const char*>(found) - buffer;
			line.Prepend(buffer + at + 1, stop - at - 1);
			bool whole = !line.TooLong() && !(last && line.Text().empty());
			if (whole && !each(line.Text(), position + at + 1))
				return B_OK;
			last = false;
			line.Clear();
			stop = at;
		}
		// The block's head belongs to a line that begins in an earlier block, or at the file's
		// start.
		line.Prepend(buffer, stop);
	}
	if (!line.TooLong() && !line.Text().empty())
		each(line.Text(), 0);
	return B_OK;
}
