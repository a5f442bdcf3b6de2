// Unflatten turns any bytes into an error or a well-formed message. Our form
// has one way to write each message, so a message that was read flattens
// back to exactly the bytes it was read from, and reads again.
#include <DataIO.h>
#include <Message.h>

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	BMemoryIO input(data, size);
	BMessage message;
	if (message.Unflatten(&input) != B_OK)
		return 0;
	BMallocIO output;
	ssize_t written = 0;
	if (message.Flatten(&output, &written) != B_OK || written != message.FlattenedSize()
		|| static_cast<size_t>(written) > size || memcmp(output.Buffer(), data, written) != 0)
		abort();
	BMessage again;
	if (again.Unflatten(output.Buffer(), output.BufferLength()) != B_OK
		|| again.FlattenedSize() != written)
		abort();
	return 0;
}
