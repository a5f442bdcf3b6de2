// BMessage: typed fields, removal from the front, and the flattened form,
// including what Unflatten does with bytes that are not a message.
#include <DataIO.h>
#include <Entry.h>
#include <File.h>
#include <Message.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// Exercises BMessage through its typed add and find calls, removal by index or name, and the
// flattened byte form, in memory and over streams. The well-formed side starts from every_type(),
// sends that message through a copy or through flatten() and Unflatten, and hands the result to
// expect_every_type(). The malformed side builds bytes by hand with le32(), header(), field() and
// message_of(), bypassing Flatten, and expect_refused() then demands a failure that leaves the
// target unchanged. The tests share no mutable state, so they can run in any order. every_type()
// and expect_every_type() must change together, because the checker repeats the values literally.
static entry_ref make_ref(const char* name, const char* directoryPath = "/tmp/docs")
{
	entry_ref ref(2049, 131, name);
	ref.set_directory_path(directoryPath);
	return ref;
}

// Returns the flattened bytes and checks on the way that the size Flatten reports matches what
// reached the stream. The string is built from pointer and length because the bytes contain NULs,
// at which a C string would end.
static std::string flatten(const BMessage& message)
{
	BMallocIO stream;
	ssize_t size = -1;
	EXPECT_EQ(message.Flatten(&stream, &size), B_OK);
	EXPECT_EQ(size, static_cast<ssize_t>(stream.BufferLength()));
	return std::string(static_cast<const char*>(stream.Buffer()), stream.BufferLength());
}

// One message with a field of every type the platform adds, two values each.
static BMessage every_type()
{
	BMessage nested('nest');
	nested.AddString("inner", "deep");
	nested.AddInt32("count", 2);
	BMessage message('refs');
	message.AddBool("bool", true);
	message.AddBool("bool", false);
	message.AddInt8("style", -1);
	message.AddInt8("style", 3);
	message.AddInt32("int32", -70000);
	message.AddInt32("int32", INT32_MAX);
	message.AddInt64("int64", INT64_MIN);
	message.AddInt64("int64", 1);
	message.AddString("string", "héllo");
	message.AddString("string", "");
	entry_ref ref = make_ref("a file.txt");
	message.AddRef("refs", &ref);
	// No directory path is set here, so the checker can expect directory_path() to come back as
	// null rather than as an empty string.
	entry_ref bare(5, 6, "no-path");
	message.AddRef("refs", &bare);
	message.AddPoint("winloc", BPoint(300.5f, -200));
	message.AddPoint("winloc", BPoint());
	message.AddRect("frame", BRect(300, 200, 545, 290));
	message.AddRect("frame", BRect());
	message.AddMessage("nested", &nested);
	// The same nested message goes in twice, so both values hold equal content; the checker reads
	// the one at index 1.
	message.AddMessage("nested", &nested);
	const char raw[] = {0, 1, 2};
	message.AddData("raw", B_RAW_TYPE, raw, sizeof(raw));
	// A raw value of no bytes is legal and still counts as a value: it is found at index 1 with
	// size 0.
	message.AddData("raw", B_RAW_TYPE, nullptr, 0);
	return message;
}

// Checks the values that every_type() added, by literal comparison. The output variables are
// reused between calls, so a find that returned B_OK without writing its result would leave the
// earlier value behind and fail the next check.
static void expect_every_type(const BMessage& message)
{
	EXPECT_EQ(message.what, static_cast<uint32>('refs'));
	bool flag = false;
	EXPECT_EQ(message.FindBool("bool", &flag), B_OK);
	EXPECT_TRUE(flag);
	EXPECT_EQ(message.FindBool("bool", 1, &flag), B_OK);
	EXPECT_FALSE(flag);
	int8 style = 0;
	EXPECT_EQ(message.FindInt8("style", &style), B_OK);
	EXPECT_EQ(style, -1);
	EXPECT_EQ(message.FindInt8("style", 1, &style), B_OK);
	EXPECT_EQ(style, 3);
	int32 int32Value = 0;
	EXPECT_EQ(message.FindInt32("int32", &int32Value), B_OK);
	EXPECT_EQ(int32Value, -70000);
	EXPECT_EQ(message.FindInt32("int32", 1, &int32Value), B_OK);
	EXPECT_EQ(int32Value, INT32_MAX);
	int64 int64Value = 0;
	EXPECT_EQ(message.FindInt64("int64", &int64Value), B_OK);
	EXPECT_EQ(int64Value, INT64_MIN);
	BString text;
	EXPECT_EQ(message.FindString("string", &text), B_OK);
	EXPECT_STREQ(text.String(), "héllo");
	EXPECT_EQ(message.FindString("string", 1, &text), B_OK);
	EXPECT_STREQ(text.String(), "");
	entry_ref ref;
	EXPECT_EQ(message.FindRef("refs", &ref), B_OK);
	EXPECT_EQ(ref, make_ref("a file.txt"));
	// The path is compared on its own, so the check does not depend on whether == on entry_ref
	// looks at it.
	EXPECT_STREQ(ref.directory_path(), "/tmp/docs");
	EXPECT_EQ(message.FindRef("refs", 1, &ref), B_OK);
	EXPECT_EQ(ref, entry_ref(5, 6, "no-path"));
	// ref still held "/tmp/docs" from the find before, so this also shows that FindRef clears a
	// path the stored ref does not have.
	EXPECT_EQ(ref.directory_path(), nullptr);
	BPoint point;
	EXPECT_EQ(message.FindPoint("winloc", &point), B_OK);
	EXPECT_EQ(point, BPoint(300.5f, -200));
	BRect rect;
	EXPECT_EQ(message.FindRect("frame", &rect), B_OK);
	EXPECT_EQ(rect, BRect(300, 200, 545, 290));
	EXPECT_EQ(message.FindRect("frame", 1, &rect), B_OK);
	EXPECT_EQ(rect, BRect());
	BMessage nested;
	EXPECT_EQ(message.FindMessage("nested", 1, &nested), B_OK);
	EXPECT_EQ(nested.what, static_cast<uint32>('nest'));
	EXPECT_EQ(nested.FindString("inner", &text), B_OK);
	EXPECT_STREQ(text.String(), "deep");
	const void* data = nullptr;
	ssize_t size = 0;
	EXPECT_EQ(message.FindData("raw", B_RAW_TYPE, 0, &data, &size), B_OK);
	// ASSERT rather than EXPECT: it leaves the function on a wrong size, before memcmp could read
	// three bytes from a shorter value.
	ASSERT_EQ(size, 3);
	EXPECT_EQ(memcmp(data, "\0\1\2", 3), 0);
	EXPECT_EQ(message.FindData("raw", B_ANY_TYPE, 1, &data, &size), B_OK);
	EXPECT_EQ(size, 0);
	// Counts names, not values: ten fields of two values each give 10. A field added to
	// every_type() must raise this number.
	EXPECT_EQ(message.CountNames(B_ANY_TYPE), 10);
	EXPECT_EQ(message.CountNames(B_REF_TYPE), 1);
}

TEST(BMessage, FindsWhatWasAddedOfEveryType)
{
	expect_every_type(every_type());
	BMessage copy;
	// Assignment and, on the next line, copy construction both have to carry the fields over; the
	// temporary assigned from is gone by the time the copy is checked.
	copy = every_type();
	expect_every_type(BMessage(copy));
}

TEST(BMessage, AddAndFindReportTheirErrors)
{
	BMessage message;
	ASSERT_EQ(message.AddInt32("count", 1), B_OK);
	ASSERT_EQ(message.AddString("name", "x"), B_OK);
	int32 value;
	int8 small;
	const char* text;
	entry_ref ref;
	entry_ref unnamed;
	entry_ref emptyName(1, 2, "");
	// The rows run in order against the one message, which holds only "count" and "name". Adds
	// that must fail come before the finds, so "find ref missing" also shows that the refused
	// AddRef calls left no empty "refs" field behind. The lambdas capture by reference, so the
	// locals above must outlive the table.
	const struct {
		const char* label;
		std::function<status_t()> call;
		status_t expected;
	} table[] = {
		{"add of another type", [&] { return message.AddInt8("count", 1); }, B_BAD_TYPE},
		{"add with null name", [&] { return message.AddInt32(nullptr, 1); }, B_BAD_VALUE},
		{"add null string", [&] { return message.AddString("name", nullptr); }, B_BAD_VALUE},
		{"add ref without name", [&] { return message.AddRef("refs", &unnamed); }, B_BAD_VALUE},
		{"add ref with empty name", [&] { return message.AddRef("refs", &emptyName); },
			B_BAD_VALUE},
		{"add null ref", [&] { return message.AddRef("refs", nullptr); }, B_BAD_VALUE},
		{"add null message", [&] { return message.AddMessage("m", nullptr); }, B_BAD_VALUE},
		{"add int32 of 3 bytes", [&] { return message.AddData("d", B_INT32_TYPE, "abc", 3); },
			B_BAD_VALUE},
		{"add string without NUL", [&] { return message.AddData("d", B_STRING_TYPE, "ab", 2); },
			B_BAD_VALUE},
		{"add negative size", [&] { return message.AddData("d", B_RAW_TYPE, "a", -1); },
			B_BAD_VALUE},
		{"add of any type", [&] { return message.AddData("d", B_ANY_TYPE, "a", 1); }, B_BAD_TYPE},
		{"find with null name", [&] { return message.FindInt32(nullptr, &value); }, B_BAD_VALUE},
		{"find missing name", [&] { return message.FindInt32("missing", &value); },
			B_NAME_NOT_FOUND},
		{"find wrong type", [&] { return message.FindInt8("count", &small); }, B_BAD_TYPE},
		{"find wrong type string", [&] { return message.FindString("count", &text); },
			B_BAD_TYPE},
		{"find past the end", [&] { return message.FindInt32("count", 1, &value); },
			B_BAD_INDEX},
		{"find negative index", [&] { return message.FindInt32("count", -1, &value); },
			B_BAD_INDEX},
		{"find ref missing", [&] { return message.FindRef("refs", &ref); }, B_NAME_NOT_FOUND},
		{"remove missing name", [&] { return message.RemoveData("missing"); }, B_NAME_NOT_FOUND},
		{"remove past the end", [&] { return message.RemoveData("count", 1); }, B_BAD_INDEX},
		{"remove null name", [&] { return message.RemoveData(nullptr); }, B_BAD_VALUE},
		{"info of missing name", [&] { return message.GetInfo("missing", nullptr); },
			B_NAME_NOT_FOUND},
	};
	for (const auto& row : table)
		EXPECT_EQ(row.call(), row.expected) << row.label;
	// None of the failures changed anything.
	type_code type;
	int32 count;
	EXPECT_EQ(message.GetInfo("count", &type, &count), B_OK);
	EXPECT_EQ(type, B_INT32_TYPE);
	EXPECT_EQ(count, 1);
	// Still just "count" and "name": the refused adds to "d", "m" and "refs" created no field.
	EXPECT_EQ(message.CountNames(B_ANY_TYPE), 2);
	EXPECT_FALSE(message.HasRef("refs"));
}

TEST(BMessage, FoundStringStaysValidWhileUnchanged)
{
	BMessage message;
	message.AddString("name", "photo.jpeg");
	const char* first = nullptr;
	const char* again = nullptr;
	ASSERT_EQ(message.FindString("name", &first), B_OK);
	ASSERT_EQ(message.FindString("name", 0, &again), B_OK);
	// Compares the two addresses, not the text: both finds must return the same pointer while the
	// message is not modified. The text is compared on the next line.
	EXPECT_EQ(first, again);
	EXPECT_STREQ(first, "photo.jpeg");
}

// Collects the values by index until the first failing find. A missing name or a field of another
// type therefore gives an empty vector, not an error.
static std::vector<int32> values_of(const BMessage& message, const char* name)
{
	std::vector<int32> values;
	int32 value;
	for (int32 i = 0; message.FindInt32(name, i, &value) == B_OK; i++)
		values.push_back(value);
	return values;
}

TEST(BMessage, RemoveDataMovesLaterValuesDown)
{
	BMessage message;
	for (int32 i = 0; i < 5; i++)
		message.AddInt32("n", i);
	message.AddInt8("other", 1);
	EXPECT_EQ(message.RemoveData("n", 0), B_OK);
	EXPECT_EQ(values_of(message, "n"), (std::vector<int32>{1, 2, 3, 4}));
	// The index refers to the values as they stand now: after the first removal the field is 1, 2,
	// 3, 4, so index 2 is the value 3.
	EXPECT_EQ(message.RemoveData("n", 2), B_OK);
	EXPECT_EQ(values_of(message, "n"), (std::vector<int32>{1, 2, 4}));
	// Index 2 is now the value 4, which leaves 1 and 2. The two calls without an index each take
	// the first value and so empty the field.
	EXPECT_EQ(message.RemoveData("n", 2), B_OK);
	EXPECT_EQ(message.RemoveData("n"), B_OK);
	EXPECT_EQ(message.RemoveData("n"), B_OK);
	// The last value took the field with it; a new one may have any type.
	EXPECT_EQ(message.GetInfo("n", nullptr), B_NAME_NOT_FOUND);
	EXPECT_EQ(message.AddString("n", "again"), B_OK);
	EXPECT_EQ(message.RemoveName("n"), B_OK);
	// Only "other" is left; removals from "n" must not touch it.
	EXPECT_EQ(message.CountNames(B_ANY_TYPE), 1);
	EXPECT_EQ(message.MakeEmpty(), B_OK);
	EXPECT_TRUE(message.IsEmpty());
}

TEST(BMessage, JobOfManyRefsIsConsumedFromTheFront)
{
	// With this many values, a RemoveData that shifted all the remaining ones on each call would
	// make the loop below quadratic, about five billion moves in total.
	constexpr int kRefs = 100000;
	BMessage job('refs');
	for (int i = 0; i < kRefs; i++) {
		entry_ref ref = make_ref(("file-" + std::to_string(i)).c_str());
		ASSERT_EQ(job.AddRef("refs", &ref), B_OK);
	}
	BMessage copy;
	// The string flatten() returns is a temporary that lives until the end of this full
	// expression, so data() stays valid for the whole Unflatten call.
	ASSERT_EQ(copy.Unflatten(flatten(job).data(), job.FlattenedSize()), B_OK);
	int handled = 0;
	entry_ref ref;
	while (copy.FindRef("refs", &ref) == B_OK) {
		ASSERT_EQ(std::string(ref.name), "file-" + std::to_string(handled));
		ASSERT_EQ(copy.RemoveData("refs", 0), B_OK);
		handled++;
	}
	EXPECT_EQ(handled, kRefs);
	// Removing the last ref must also remove the field; an empty "refs" left behind would keep the
	// message from being empty.
	EXPECT_TRUE(copy.IsEmpty());
}

// The ref of file `i`, in one of a few directories that come and go in runs.
static entry_ref spread_ref(int i)
{
	static const char* const kDirectories[] = {"/tmp/docs", "/tmp/docs/old", "", "/srv/a"};
	// Mixes short runs with quick changes. For i from 0 to 6 the directories are 0, 1, 2, 0, 1, 3,
	// 1, so neighbouring refs often differ while the same directories keep coming back.
	int directory = (i / 5 + i % 3) % 4;
	entry_ref ref(2049 + directory, 131 + directory, ("file-" + std::to_string(i)).c_str());
	// Directory 2 has an empty path and gets none set, so refs with and without a path are mixed
	// in one field.
	if (kDirectories[directory][0] != '\0')
		ref.set_directory_path(kDirectories[directory]);
	return ref;
}

// Builds the expected bytes of a ref value independently of BMessage: device and directory as 8
// bytes each, lowest byte first, then name and path, each ended by a NUL. Device 2049 is 0x801 and
// starts with the bytes 01 08. A ref without a path has just the final NUL in its place.
static std::string flattened_ref(const entry_ref& ref)
{
	std::string bytes;
	for (uint64 number : {static_cast<uint64>(ref.device), static_cast<uint64>(ref.directory)}) {
		for (int i = 0; i < 8; i++)
			bytes += static_cast<char>(number >> (8 * i));
	}
	const char* path = ref.directory_path() != nullptr ? ref.directory_path() : "";
	return bytes.append(ref.name).append(1, '\0').append(path).append(1, '\0');
}

TEST(BMessage, RefsFromSeveralDirectoriesKeepTheirBytesAndOrder)
{
	constexpr int kRefs = 3000;
	constexpr int kRemoved = 1900;
	BMessage job('refs');
	// rest is built directly with the refs that job should hold after its removals. Comparing the
	// flattened forms shows that a message's history of removals leaves no trace in its bytes.
	BMessage rest('refs');
	for (int i = 0; i < kRefs; i++) {
		entry_ref ref = spread_ref(i);
		ASSERT_EQ(job.AddRef("refs", &ref), B_OK);
		if (i >= kRemoved && i != kRefs - 1)
			ASSERT_EQ(rest.AddRef("refs", &ref), B_OK);
	}
	for (int i = 0; i < kRemoved; i++)
		ASSERT_EQ(job.RemoveData("refs", 0), B_OK);
	// After 1900 removals from the front, 1100 refs remain, so index 1099 is the last one, number
	// 2999.
	ASSERT_EQ(job.RemoveData("refs", kRefs - kRemoved - 1), B_OK);
	// After the last went, one from elsewhere.
	entry_ref added = spread_ref(kRefs + 5);
	ASSERT_EQ(job.AddRef("refs", &added), B_OK);
	ASSERT_EQ(rest.AddRef("refs", &added), B_OK);
	std::string bytes = flatten(job);
	EXPECT_EQ(bytes, flatten(rest));
	EXPECT_EQ(static_cast<ssize_t>(bytes.size()), job.FlattenedSize());

	BMessage read;
	ASSERT_EQ(read.Unflatten(bytes.data(), bytes.size()), B_OK);
	EXPECT_EQ(flatten(read), bytes);
	for (int i = kRemoved; i < kRefs; i++) {
		// Maps a position back to the ref expected there: the original numbers up to 2998, then
		// 3005 in the place of 2999.
		entry_ref expected = spread_ref(i < kRefs - 1 ? i : kRefs + 5);
		entry_ref ref;
		ASSERT_EQ(read.FindRef("refs", i - kRemoved, &ref), B_OK);
		ASSERT_EQ(ref, expected);
		const char* path = expected.directory_path();
		// ASSERT_STREQ tells null from an empty string; "none" stands for null on both sides so
		// that a mismatch prints readable text.
		ASSERT_STREQ(ref.directory_path() != nullptr ? ref.directory_path() : "none",
			path != nullptr ? path : "none");
		const void* data = nullptr;
		ssize_t size = 0;
		ASSERT_EQ(read.FindData("refs", B_REF_TYPE, i - kRemoved, &data, &size), B_OK);
		ASSERT_EQ(std::string(static_cast<const char*>(data), size), flattened_ref(expected));
	}
}

TEST(BMessage, FlattenRoundTripsEveryType)
{
	BMessage original = every_type();
	std::string bytes = flatten(original);
	EXPECT_EQ(static_cast<ssize_t>(bytes.size()), original.FlattenedSize());
	EXPECT_EQ(bytes.compare(0, 4, "TwMs"), 0);
	// Unflatten replaces what was there.
	BMessage read('old ');
	read.AddInt32("int32", 5);
	read.AddString("stale", "x");
	ASSERT_EQ(read.Unflatten(bytes.data(), bytes.size()), B_OK);
	expect_every_type(read);
	EXPECT_EQ(read.GetInfo("stale", nullptr), B_NAME_NOT_FOUND);
	EXPECT_EQ(flatten(read), bytes);
}

// A scratch directory under /tmp, removed with everything in it.
class ScratchDirectory {
public:
	// mkdtemp replaces the X characters in place, which is why the pattern is a writable array. On
	// failure fPath stays empty; the destructor then removes nothing, and the test has to check
	// Path() before using it.
	ScratchDirectory()
	{
		char pattern[] = "/tmp/message_test.XXXXXX";
		if (mkdtemp(pattern) != nullptr)
			fPath = pattern;
	}
	~ScratchDirectory()
	{
		if (!fPath.empty())
			std::filesystem::remove_all(fPath);
	}
	const std::string& Path() const { return fPath; }

private:
	std::string fPath;
};

TEST(BMessage, SettingsFileKeepsItsFieldOrder)
{
	// Declared first, so it is destroyed last, after the BFile that is still open on a file inside
	// it.
	ScratchDirectory directory;
	ASSERT_FALSE(directory.Path().empty());
	std::string path = directory.Path() + "/Quenlow.Tailwright";
	BMessage settings;
	settings.AddPoint("winloc", BPoint(300, 200));
	settings.AddInt8("CorrectionStyle", 2);
	{
		// The inner scope closes the file before it is read back through a separate stream.
		BFile file(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
		ASSERT_EQ(file.InitCheck(), B_OK);
		ASSERT_EQ(settings.Flatten(&file), B_OK);
	}
	std::ifstream stored(path, std::ios::binary);
	std::string bytes((std::istreambuf_iterator<char>(stored)), std::istreambuf_iterator<char>());
	EXPECT_EQ(bytes, flatten(settings));
	// The first field's name follows the header, its type and its name length.
	EXPECT_EQ(bytes.compare(24, 6, "winloc"), 0);
	EXPECT_LT(bytes.find("winloc"), bytes.find("CorrectionStyle"));
	BFile file(path.c_str(), B_READ_ONLY);
	ASSERT_EQ(file.InitCheck(), B_OK);
	BMessage read;
	ASSERT_EQ(read.Unflatten(&file), B_OK);
	EXPECT_EQ(flatten(read), bytes);
	int8 style = 0;
	EXPECT_EQ(read.FindInt8("CorrectionStyle", &style), B_OK);
	EXPECT_EQ(style, 2);
}

// The committed seeds of the fuzz target must stay messages of today's form.
TEST(BMessage, FuzzSeedsAreFlattenedMessages)
{
	int seeds = 0;
	for (const auto& entry : std::filesystem::directory_iterator(
			TEST_SOURCE_DIR "/tests/fuzz/corpus/unflatten")) {
		if (entry.path().extension() != ".msg")
			continue;
		BFile file(entry.path().c_str(), B_READ_ONLY);
		BMessage message;
		EXPECT_EQ(message.Unflatten(&file), B_OK) << entry.path();
		seeds++;
	}
	// Without a minimum, an empty corpus or a changed extension would let the loop check nothing
	// and still pass.
	EXPECT_GE(seeds, 4);
}

TEST(BMessage, UnflattenLeavesTheRestOfTheStream)
{
	BMessage first(1);
	first.AddString("a", "one");
	BMessage second(2);
	second.AddInt32("b", 2);
	BMallocIO stream;
	ASSERT_EQ(first.Flatten(&stream), B_OK);
	ASSERT_EQ(second.Flatten(&stream), B_OK);
	BMessage read;
	ASSERT_EQ(read.Unflatten(&stream), B_OK);
	EXPECT_EQ(read.what, 1u);
	ASSERT_EQ(read.Unflatten(&stream), B_OK);
	EXPECT_EQ(read.what, 2u);
	// Both messages are used up, so a further read reports an error instead of yielding an empty
	// message.
	EXPECT_EQ(read.Unflatten(&stream), B_IO_ERROR);
}

TEST(BMessage, NestingHasALimit)
{
	BMessage message;
	int depth = 0;
	// Wraps the message in one more layer each round until AddMessage refuses. The bound of 1000
	// only ends the loop if there is no limit.
	while (depth < 1000) {
		BMessage outer;
		if (outer.AddMessage("m", &message) != B_OK)
			break;
		message = outer;
		depth++;
	}
	EXPECT_EQ(depth, 64);
	BMessage read;
	// The deepest message that AddMessage accepts must also be readable, so adding and reading
	// have to share the limit of 64.
	EXPECT_EQ(read.Unflatten(flatten(message).data(), message.FlattenedSize()), B_OK);
}

// Raw pieces of the flattened form, to build what Flatten never writes.
static std::string le32(uint32 value)
{
	std::string bytes(4, '\0');
	for (int i = 0; i < 4; i++)
		bytes[i] = static_cast<char>(value >> (8 * i));
	return bytes;
}

// The 16 bytes before a body, with what fixed at 0. The body size is taken as given and not
// checked, so a caller can claim a size that does not match the data. magic must have at least 4
// characters.
static std::string header(size_t bodySize, const char* magic = "TwMs", uint32 version = 1)
{
	return std::string(magic, 4) + le32(version) + le32(0) + le32(bodySize);
}

// Writes counts and sizes that match its arguments, so the result is structurally sound even if a
// value is wrong for the type. Rows that need a false count or length put the le32() pieces
// together themselves.
static std::string field(type_code type, const std::string& name,
	const std::vector<std::string>& values)
{
	std::string bytes = le32(type) + le32(name.size()) + name + le32(values.size());
	for (const std::string& value : values)
		bytes += le32(value.size()) + value;
	return bytes;
}

// The size in the header is correct here, so a refusal must come from the body.
static std::string message_of(const std::string& body)
{
	return header(body.size()) + body;
}

// Builds from the inside out; depth 0 is an empty message of 16 bytes, and each layer adds 33.
// Even depth 2000 takes only 66016 bytes, far below the cap on the body, so depth is the reason it
// is refused.
static std::string nested_chain(int depth)
{
	std::string bytes = message_of("");
	for (int i = 0; i < depth; i++)
		bytes = message_of(field(B_MESSAGE_TYPE, "m", {bytes}));
	return bytes;
}

// Tries the bytes through both Unflatten overloads, from memory and from a stream, on one message.
// The sentinel field and the what code would show a partial result from either attempt.
static void expect_refused(const std::string& bytes, const char* label)
{
	BMessage message('keep');
	message.AddInt32("sentinel", 7);
	EXPECT_NE(message.Unflatten(bytes.data(), bytes.size()), B_OK) << label;
	BMemoryIO stream(bytes.data(), bytes.size());
	EXPECT_NE(message.Unflatten(&stream), B_OK) << label;
	// A failed read leaves the message as it was.
	int32 value = 0;
	EXPECT_EQ(message.what, static_cast<uint32>('keep')) << label;
	EXPECT_EQ(message.FindInt32("sentinel", &value), B_OK) << label;
	EXPECT_EQ(value, 7) << label;
	EXPECT_EQ(message.CountNames(B_ANY_TYPE), 1) << label;
}

TEST(BMessage, FieldCountHasALimit)
{
	constexpr int kMaxFields = 4096;
	BMessage message;
	std::string body;
	for (int i = 0; i < kMaxFields; i++) {
		std::string name = "f" + std::to_string(i);
		ASSERT_EQ(message.AddInt8(name.c_str(), 1), B_OK);
		body += field(B_INT8_TYPE, name, {"\1"});
	}
	EXPECT_EQ(message.AddInt8("one more", 1), B_NO_MEMORY);
	// The limit counts fields, not values: a second value for an existing name is still accepted
	// when the message is full.
	EXPECT_EQ(message.AddInt8("f0", 2), B_OK);
	BMessage read;
	std::string bytes = message_of(body);
	EXPECT_EQ(read.Unflatten(bytes.data(), bytes.size()), B_OK);
	bytes = message_of(body + field(B_INT8_TYPE, "one more", {"\1"}));
	EXPECT_EQ(read.Unflatten(bytes.data(), bytes.size()), B_BAD_VALUE);
}

TEST(BMessage, UnflattenRefusesEveryTruncation)
{
	std::string bytes = flatten(every_type());
	// Stops one short of the full size, since the complete bytes are valid. Size 0, no input at
	// all, must be refused too.
	for (size_t size = 0; size < bytes.size(); size++)
		expect_refused(bytes.substr(0, size), ("truncated at " + std::to_string(size)).c_str());
}

TEST(BMessage, UnflattenRefusesCorruptInput)
{
	// A well-formed ref of 26 bytes: 16 for the two numbers, 5 for the name and 5 for the path,
	// NULs included. Its first 21 bytes end after the name, and its first 15 break off inside the
	// numbers.
	const std::string ref = std::string(16, '\1') + "name" + '\0' + "/dir" + '\0';
	// expected is the status of the overload that reads from memory. The size rows mark the border
	// of the cap: a claimed body of 64 MiB is allowed and fails with B_IO_ERROR because the data
	// is missing, while one byte more is B_BAD_VALUE.
	const struct {
		const char* label;
		std::string bytes;
		status_t expected;
	} table[] = {
		{"bad magic", header(0, "TwMS"), B_BAD_VALUE},
		{"bad version", header(0, "TwMs", 2), B_BAD_VALUE},
		{"version 0", header(0, "TwMs", 0), B_BAD_VALUE},
		{"body of 4 GiB", header(0xFFFFFFFF), B_BAD_VALUE},
		{"body over the cap", header(64 * 1024 * 1024 + 1), B_BAD_VALUE},
		{"body longer than the data", header(64 * 1024 * 1024) + "abc", B_IO_ERROR},
		{"field cut short", message_of(le32(B_INT32_TYPE) + le32(1)), B_BAD_VALUE},
		{"name longer than the body", message_of(le32(B_INT32_TYPE) + le32(0xFFFFFFF0) + "n"),
			B_BAD_VALUE},
		{"value count beyond the body",
			message_of(le32(B_INT8_TYPE) + le32(1) + "n" + le32(0xFFFFFFFF) + le32(1) + "x"),
			B_BAD_VALUE},
		{"value size beyond the body",
			message_of(le32(B_RAW_TYPE) + le32(1) + "n" + le32(1) + le32(0x7FFFFFFF)),
			B_BAD_VALUE},
		{"field without values", message_of(field(B_INT32_TYPE, "n", {})), B_BAD_VALUE},
		{"field of any type", message_of(field(B_ANY_TYPE, "n", {"x"})), B_BAD_VALUE},
		{"name with NUL", message_of(field(B_RAW_TYPE, std::string("a\0b", 3), {"x"})),
			B_BAD_VALUE},
		{"one name twice", message_of(field(B_RAW_TYPE, "n", {"x"}) + field(B_RAW_TYPE, "n",
			{"y"})), B_BAD_VALUE},
		{"bool of 2 bytes", message_of(field(B_BOOL_TYPE, "n", {"ab"})), B_BAD_VALUE},
		{"int8 of 2 bytes", message_of(field(B_INT8_TYPE, "n", {"ab"})), B_BAD_VALUE},
		{"int32 of 3 bytes", message_of(field(B_INT32_TYPE, "n", {"abc"})), B_BAD_VALUE},
		{"int64 of 4 bytes", message_of(field(B_INT64_TYPE, "n", {"abcd"})), B_BAD_VALUE},
		{"point of 7 bytes", message_of(field(B_POINT_TYPE, "n", {"abcdefg"})), B_BAD_VALUE},
		{"rect of 8 bytes", message_of(field(B_RECT_TYPE, "n", {"abcdefgh"})), B_BAD_VALUE},
		{"empty string", message_of(field(B_STRING_TYPE, "n", {""})), B_BAD_VALUE},
		{"string without NUL", message_of(field(B_STRING_TYPE, "n", {"ab"})), B_BAD_VALUE},
		{"string with inner NUL",
			message_of(field(B_STRING_TYPE, "n", {std::string("a\0b\0", 4)})), B_BAD_VALUE},
		{"ref of 15 bytes", message_of(field(B_REF_TYPE, "n", {ref.substr(0, 15)})),
			B_BAD_VALUE},
		{"ref without path", message_of(field(B_REF_TYPE, "n", {ref.substr(0, 21)})),
			B_BAD_VALUE},
		{"ref with empty name",
			message_of(field(B_REF_TYPE, "n", {std::string(16, '\1') + '\0' + '\0'})),
			B_BAD_VALUE},
		{"ref with a third text", message_of(field(B_REF_TYPE, "n", {ref + "x" + '\0'})),
			B_BAD_VALUE},
		{"nested message cut short", message_of(field(B_MESSAGE_TYPE, "n", {header(4)})),
			B_BAD_VALUE},
		{"nested message with trailing bytes",
			message_of(field(B_MESSAGE_TYPE, "n", {header(0) + "x"})), B_BAD_VALUE},
		{"nested message with bad magic",
			message_of(field(B_MESSAGE_TYPE, "n", {header(0, "XXXX")})), B_BAD_VALUE},
		{"nested message with a bad value", message_of(field(B_MESSAGE_TYPE, "n",
			{message_of(field(B_INT32_TYPE, "i", {"x"}))})), B_BAD_VALUE},
		{"nesting too deep", nested_chain(65), B_BAD_VALUE},
		{"nesting far too deep", nested_chain(2000), B_BAD_VALUE},
	};
	for (const auto& row : table) {
		BMessage message;
		EXPECT_EQ(message.Unflatten(row.bytes.data(), row.bytes.size()), row.expected)
			<< row.label;
		expect_refused(row.bytes, row.label);
	}
	// The hand-built form is the real one: the same pieces, well formed, are read.
	BMessage message;
	// The chain has 63 layers because the enclosing message adds one, which reaches the limit of
	// 64 exactly.
	std::string good = message_of(field(B_REF_TYPE, "n", {ref}) + field(B_INT32_TYPE, "i",
		{"abcd"}) + field(B_MESSAGE_TYPE, "m", {nested_chain(63)}));
	EXPECT_EQ(message.Unflatten(good.data(), good.size()), B_OK);
	EXPECT_EQ(flatten(message), good);
}

namespace {

// A stream that fails after its first bytes, as a disk might.
class FailingIO : public BDataIO {
public:
	explicit FailingIO(std::string bytes) : fBytes(std::move(bytes)) {}

	// Hands out what is left, possibly less than asked for, and reports the error only once the
	// bytes have run out. A reader therefore sees successful reads first.
	ssize_t Read(void* buffer, size_t size) override
	{
		if (fBytes.empty())
			return B_PERMISSION_DENIED;
		size = std::min(size, fBytes.size());
		memcpy(buffer, fBytes.data(), size);
		fBytes.erase(0, size);
		return static_cast<ssize_t>(size);
	}

	ssize_t Write(const void*, size_t) override { return B_DEVICE_FULL; }

private:
	std::string fBytes;
};

}  // namespace

TEST(BMessage, StreamErrorsComeBackAsTheirStatus)
{
	BMessage message = every_type();
	std::string bytes = flatten(message);
	// Half the bytes include the whole header, which promises a longer body, so Unflatten has to
	// keep reading until it meets the error.
	FailingIO stream(bytes.substr(0, bytes.size() / 2));
	BMessage read;
	// The stream's own status must come through, not the B_IO_ERROR that a plain early end of data
	// gives.
	EXPECT_EQ(read.Unflatten(&stream), B_PERMISSION_DENIED);
	EXPECT_TRUE(read.IsEmpty());
	EXPECT_EQ(message.Flatten(&stream), B_DEVICE_FULL);
	EXPECT_EQ(read.Unflatten(nullptr), B_BAD_VALUE);
	EXPECT_EQ(message.Flatten(nullptr), B_BAD_VALUE);
}
