// The application's resources: compiled by rescomp into a built program,
// read back by BResources and listed by `rescomp --list`; the reader's
// refusal of damaged bytes; the icons as PNG files; the colour map.
#include "TestFiles.h"

#include <AppFileInfo.h>
#include <ColorMap.h>
#include <DataIO.h>
#include <Message.h>
#include <Resources.h>

#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using testing_files::ReadFile;
using testing_files::ScratchDirectory;
using testing_files::WriteFile;
using testing_files::RunProgram;

// Checks the resource format from both ends: what rescomp compiles is read back through
// BResources, and what BResources flattens is compared with bytes that blob() lays out by hand.
// The damage tests copy a good section or a good executable, change it through a table row and
// expect that row's status with no resources left loaded. The tests of rescomp run it as a
// separate program and judge it by exit status, messages and output. Most reading tests use the
// probe program, whose seven resources are listed once by BResources and once by the tool.
static const std::string kRescomp = TEST_BIN_DIR "/rescomp";
static const std::string kProbe = RESOURCES_PROBE_PATH;
static const std::string kResourceText = TEST_SOURCE_DIR "/resources/Tailwright.rdef";
// Both the version test and the listing test expect this text, so a change to it in the resources
// must be made here too.
static const char kLongInfo[]
	= "Extension correcting drop-on-me app, command-line utility & Tracker add-on.";

// Overwrites a field in place. Callers name T explicitly, as in put<uint32>(b, 4, 2), because T
// sets how many bytes are written; a plain literal would be taken as int whatever the field's
// width. Copying with memcpy allows any offset, aligned or not.
template<typename T> static void put(std::string* bytes, size_t offset, T value)
{
	// Leaves only this function when it fails: the bytes stay undamaged, and the calling test goes
	// on but is marked as failed.
	ASSERT_LE(offset + sizeof(T), bytes->size());
	memcpy(bytes->data() + offset, &value, sizeof(T));
}

// Has no bounds check, so the caller must make sure that sizeof(T) bytes follow the offset.
template<typename T> static T get(const std::string& bytes, size_t offset)
{
	T value;
	memcpy(&value, bytes.data() + offset, sizeof(T));
	return value;
}

static std::string resource(const BResources& resources, type_code type, int32 id)
{
	size_t length = 0;
	const void* data = resources.LoadResource(type, id, &length);
	return data != nullptr ? std::string(static_cast<const char*>(data), length) : "<none>";
}

// The section's bytes as the format lays them out, written here by hand.
struct Entry {
	type_code type;
	int32 id;
	std::string name;
	std::string data;
};

// Writes the number in the machine's own byte order. A negative id keeps its bit pattern in the
// conversion to uint32.
static void append32(std::string* bytes, uint32 value)
{
	bytes->append(reinterpret_cast<const char*>(&value), 4);
}

// Twelve bytes of header (magic, version 1, number of entries), then for each entry 16 bytes of
// type, id, name length and data length, followed directly by name and data. Nothing is padded,
// and names carry no closing NUL.
static std::string blob(const std::vector<Entry>& entries)
{
	std::string bytes = "TwRs";
	append32(&bytes, 1);
	append32(&bytes, entries.size());
	for (const Entry& entry : entries) {
		append32(&bytes, entry.type);
		append32(&bytes, entry.id);
		append32(&bytes, entry.name.size());
		append32(&bytes, entry.data.size());
		bytes += entry.name + entry.data;
	}
	return bytes;
}

// The length 4 takes in the NUL after "app", so this data is four bytes, as is the icon's.
static const std::vector<Entry> kTwoEntries = {
	{B_MIME_STRING_TYPE, 1, "BEOS:APP_SIG", std::string("app", 4)},
	{B_LARGE_ICON_TYPE, 101, "icon", "\x01\x02\x03\x04"},
};
// Where the fields of kTwoEntries lie.
static constexpr size_t kCountAt = 8;
static constexpr size_t kFirstEntry = 12;
// The first entry's 16 fixed bytes, its 12-character name and its 4 data bytes: 12 + 16 + 12 + 4 =
// 44. Changing the first of kTwoEntries means changing this sum. Within an entry, the id is at 4,
// the name length at 8, the data length at 12 and the name at 16.
static constexpr size_t kSecondEntry = kFirstEntry + 16 + 12 + 4;

TEST(BResources, ReadsTheApplicationsResourcesFromABuiltProgram)
{
	BResources resources(kProbe.c_str());
	ASSERT_EQ(resources.InitCheck(), B_OK);
	EXPECT_EQ(resources.CountResources(), 7);
	const struct { type_code type; int32 id; const char* name; } expected[] = {
		{B_MIME_STRING_TYPE, 1, "BEOS:APP_SIG"},
		{B_VERSION_INFO_TYPE, 1, "BEOS:APP_VERSION"},
		{B_APP_FLAGS_TYPE, 1, "BEOS:APP_FLAGS"},
		{B_MESSAGE_TYPE, 1, "BEOS:FILE_TYPES"},
		{B_MIME_STRING_TYPE, 2, "BEOS:TYPE"},
		{B_LARGE_ICON_TYPE, 101, "BEOS:L:STD_ICON"},
		{B_MINI_ICON_TYPE, 101, "BEOS:M:STD_ICON"},
	};
	// Resources are numbered in the order of the table, so reordering them in the resource text
	// breaks this test.
	for (int32 index = 0; index < 7; index++) {
		type_code type;
		int32 id;
		const char* name;
		size_t length;
		ASSERT_TRUE(resources.GetResourceInfo(index, &type, &id, &name, &length));
		EXPECT_EQ(type, expected[index].type) << index;
		EXPECT_EQ(id, expected[index].id) << index;
		EXPECT_STREQ(name, expected[index].name) << index;
		EXPECT_TRUE(resources.HasResource(type, name)) << name;
		// Compares the pointers, not the bytes: looking up by name and by id must lead to the same
		// stored data.
		EXPECT_EQ(resources.LoadResource(type, name, nullptr),
			resources.LoadResource(type, id, nullptr)) << name;
	}
	// Index 7 is the first one past the end.
	EXPECT_FALSE(resources.GetResourceInfo(7, nullptr, nullptr, nullptr, nullptr));
	EXPECT_FALSE(resources.HasResource(B_MIME_STRING_TYPE, 3));

	// The explicit lengths take in the closing NUL: the signature has 32 characters and is stored
	// in 33 bytes.
	EXPECT_EQ(resource(resources, B_MIME_STRING_TYPE, 1),
		std::string("application/x-Quenlow.Tailwright", 33));
	EXPECT_EQ(resource(resources, B_MIME_STRING_TYPE, 2),
		std::string("application/x-vnd.Be-elfexecutable", 35));
	EXPECT_EQ(resource(resources, B_APP_FLAGS_TYPE, 1), std::string(4, '\0'));
	// One byte per pixel: 32 x 32 is 1024 and 16 x 16 is 256.
	EXPECT_EQ(resource(resources, B_LARGE_ICON_TYPE, 101).size(), 1024u);
	EXPECT_EQ(resource(resources, B_MINI_ICON_TYPE, 101).size(), 256u);
}

TEST(BResources, TheVersionResourceHoldsBothRecords)
{
	BResources resources(kProbe.c_str());
	const std::string bytes = resource(resources, B_VERSION_INFO_TYPE, 1);
	// The resource is an array of two records indexed by version kind. The size is checked first
	// because the memcpy below fills exactly that array.
	ASSERT_EQ(bytes.size(), 2 * sizeof(version_info));
	version_info records[2];
	memcpy(records, bytes.data(), bytes.size());
	const version_info& app = records[B_APP_VERSION_KIND];
	EXPECT_EQ(app.major, 1u);
	EXPECT_EQ(app.middle, 0u);
	EXPECT_EQ(app.minor, 0u);
	EXPECT_EQ(app.variety, uint32(B_APPV_FINAL));
	EXPECT_EQ(app.internal, 0u);
	EXPECT_STREQ(app.short_info, "Tailwright");
	EXPECT_STREQ(app.long_info, kLongInfo);
	const version_info zero = {};
	// Compares the whole record, so stray bytes behind an empty text would fail as well.
	EXPECT_EQ(memcmp(&records[B_SYSTEM_VERSION_KIND], &zero, sizeof(zero)), 0);
}

TEST(BResources, TheFileTypesAreAMessageWithoutFields)
{
	BResources resources(kProbe.c_str());
	const std::string bytes = resource(resources, B_MESSAGE_TYPE, 1);
	// Starts with another code and a field, so the checks below pass only if Unflatten replaces
	// what the message held.
	BMessage message('junk');
	message.AddInt32("old", 1);
	ASSERT_EQ(message.Unflatten(bytes.data(), bytes.size()), B_OK);
	EXPECT_EQ(message.what, 0u);
	EXPECT_EQ(message.CountNames(B_ANY_TYPE), 0);
}

TEST(BResources, IconsHaveATransparentBackgroundAndAPicture)
{
	BResources resources(kProbe.c_str());
	const struct { type_code type; int side; } icons[] = {
		{B_LARGE_ICON_TYPE, 32}, {B_MINI_ICON_TYPE, 16},
	};
	for (const auto& icon : icons) {
		const std::string pixels = resource(resources, icon.type, 101);
		ASSERT_EQ(pixels.size(), size_t(icon.side * icon.side));
		const int last = icon.side - 1;
		// The four corners, row by row: for the large icon these are pixels 0, 31, 992 and 1023.
		for (int corner : {0, last, last * icon.side, last * icon.side + last})
			EXPECT_EQ(uint8(pixels[corner]), B_TRANSPARENT_MAGIC_CMAP8) << icon.side;
		size_t drawn = 0;
		// The cast matters where char is signed: the transparent index would otherwise compare as
		// a negative number and never match.
		for (char pixel : pixels)
			drawn += uint8(pixel) != B_TRANSPARENT_MAGIC_CMAP8;
		// More than a third must be drawn, at least 342 of 1024 pixels or 86 of 256, so an empty
		// icon cannot pass.
		EXPECT_GT(drawn, pixels.size() / 3) << icon.side;
	}
}

// The test program has to be built with the same resources as the probe. Entries are matched by
// type and id, so their order in the two programs does not matter.
TEST(BResources, TheRunningProgramReadsItsOwnResources)
{
	BResources own;
	ASSERT_EQ(own.SetToExecutable(), B_OK);
	BResources probe(kProbe.c_str());
	ASSERT_EQ(own.CountResources(), probe.CountResources());
	for (int32 index = 0; index < probe.CountResources(); index++) {
		type_code type;
		int32 id;
		probe.GetResourceInfo(index, &type, &id, nullptr, nullptr);
		EXPECT_EQ(resource(own, type, id), resource(probe, type, id));
	}
}

TEST(BResources, FlattensToTheDocumentedLayout)
{
	BResources resources;
	for (const Entry& entry : kTwoEntries)
		ASSERT_EQ(resources.AddResource(entry.type, entry.id, entry.data.data(),
			entry.data.size(), entry.name.c_str()), B_OK);
	BMallocIO flattened;
	ASSERT_EQ(resources.Flatten(&flattened), B_OK);
	const std::string bytes(static_cast<const char*>(flattened.Buffer()),
		flattened.BufferLength());
	// Comparing with the handmade bytes catches a mistake that writer and reader share, which a
	// mere round trip would hide.
	EXPECT_EQ(bytes, blob(kTwoEntries));
	// For these two entries the size is 12 + 32 + 24 = 68 bytes.
	EXPECT_EQ(resources.FlattenedSize(), ssize_t(bytes.size()));

	BResources read;
	ASSERT_EQ(read.Unflatten(bytes.data(), bytes.size()), B_OK);
	EXPECT_EQ(resource(read, B_LARGE_ICON_TYPE, 101), kTwoEntries[1].data);
	size_t length = 0;
	const void* signature = read.LoadResource(B_MIME_STRING_TYPE, "BEOS:APP_SIG", &length);
	ASSERT_NE(signature, nullptr);
	EXPECT_EQ(std::string(static_cast<const char*>(signature), length), kTwoEntries[0].data);
}

TEST(BResources, AddResourceRefusesWhatTheFormatCannotHold)
{
	BResources resources;
	const char data[] = "x";
	EXPECT_EQ(resources.AddResource('TEST', 1, data, 1, "one"), B_OK);
	// Type and id together must be unique; a different name does not help.
	EXPECT_EQ(resources.AddResource('TEST', 1, data, 1, "again"), B_NAME_IN_USE);
	EXPECT_EQ(resources.AddResource('TEST', 2, data, 1, std::string(256, 'n').c_str()),
		B_BAD_VALUE);
	// Null data is refused with a length of 1 but accepted with 0, as the next line shows.
	EXPECT_EQ(resources.AddResource('TEST', 3, nullptr, 1), B_BAD_VALUE);
	EXPECT_EQ(resources.AddResource('TEST', 4, nullptr, 0), B_OK);
	// Starts at 1 so that the zero below must have been written by LoadResource. Its result is not
	// null even for empty data, which is how a caller tells empty from missing.
	size_t length = 1;
	EXPECT_NE(resources.LoadResource('TEST', 4, &length), nullptr);
	EXPECT_EQ(length, 0u);
	// Only ids 1 and 4 were taken; a refused call adds nothing.
	EXPECT_EQ(resources.CountResources(), 2);
}

TEST(BResources, RefusesDamagedSectionBytes)
{
	const std::string good = blob(kTwoEntries);
	// The changed counts fail from opposite sides: with 3 the reader runs out of bytes looking for
	// another entry, with 1 the 24 bytes of the second entry are left over. The huge lengths also
	// demand a bounds check that does not wrap around when they are added to a position.
	const struct {
		const char* damage;
		std::function<void(std::string*)> apply;
		status_t status;
	} cases[] = {
		{"another magic", [](std::string* b) { (*b)[0] = 'X'; }, B_BAD_VALUE},
		{"a later version", [](std::string* b) { put<uint32>(b, 4, 2); }, B_NOT_SUPPORTED},
		{"one entry more than there is", [](std::string* b) { put<uint32>(b, kCountAt, 3); },
			B_BAD_VALUE},
		{"bytes after the last entry", [](std::string* b) { put<uint32>(b, kCountAt, 1); },
			B_BAD_VALUE},
		{"one byte more", [](std::string* b) { b->push_back('\0'); }, B_BAD_VALUE},
		{"a name past the end",
			[](std::string* b) { put<uint32>(b, kFirstEntry + 8, 0xffffffff); }, B_BAD_VALUE},
		{"data past the end",
			[](std::string* b) { put<uint32>(b, kSecondEntry + 12, 0x7fffffff); }, B_BAD_VALUE},
		{"a NUL in a name", [](std::string* b) { (*b)[kFirstEntry + 16] = '\0'; }, B_BAD_VALUE},
		{"a name too long", [](std::string* b) {
			*b = blob({{'TEST', 1, std::string(256, 'n'), "x"}}); }, B_BAD_VALUE},
		{"two of one type and id", [](std::string* b) {
			// Both type and id have to change to collide with the first entry; changing one alone
			// would still give a unique pair.
			put<uint32>(b, kSecondEntry, B_MIME_STRING_TYPE);
			put<int32>(b, kSecondEntry + 4, 1); }, B_NAME_IN_USE},
	};
	for (const auto& test : cases) {
		std::string bytes = good;
		test.apply(&bytes);
		BResources resources;
		// Loads good bytes first, so the count of zero below shows that a failed load also drops
		// what was there before.
		ASSERT_EQ(resources.Unflatten(good.data(), good.size()), B_OK);
		EXPECT_EQ(resources.Unflatten(bytes.data(), bytes.size()), test.status) << test.damage;
		EXPECT_EQ(resources.InitCheck(), test.status) << test.damage;
		EXPECT_EQ(resources.CountResources(), 0) << test.damage;
	}
	// Tries every shorter length from 0 to 67. That includes 44, where the first entry is whole
	// but the header still promises two.
	for (size_t length = 0; length < good.size(); length++) {
		BResources resources;
		EXPECT_EQ(resources.Unflatten(good.data(), length), B_BAD_VALUE) << length;
	}
}

// The section headers of the probe, to damage them.
struct ProbeImage {
	std::string bytes;
	Elf64_Ehdr header;
	// Zero means that no such section was found. It cannot be a real position, since the ELF
	// header lies there.
	size_t resourcesHeader = 0;  // offsets of section headers
	size_t namesHeader = 0;

	ProbeImage() : bytes(ReadFile(kProbe))
	{
		memcpy(&header, bytes.data(), sizeof(header));
		// Section header i lies at e_shoff plus i times the header size; e_shstrndx is the index
		// of the section that holds all section names.
		namesHeader = header.e_shoff + header.e_shstrndx * sizeof(Elf64_Shdr);
		const auto names = get<Elf64_Shdr>(bytes, namesHeader);
		for (int i = 0; i < header.e_shnum; i++) {
			const size_t at = header.e_shoff + i * sizeof(Elf64_Shdr);
			const auto section = get<Elf64_Shdr>(bytes, at);
			// A header stores its name as an offset into the names section, where the text ends
			// with a NUL.
			if (strcmp(bytes.data() + names.sh_offset + section.sh_name, ".resources") == 0)
				resourcesHeader = at;
		}
	}
};

TEST(BResources, RefusesDamagedExecutables)
{
	const ProbeImage probe;
	// With an offset of zero the rows below would damage the ELF header instead of the section's
	// and test something else.
	ASSERT_NE(probe.resourcesHeader, 0u);
	const size_t shoff = probe.header.e_shoff;
	const size_t res = probe.resourcesHeader;
	const size_t names = probe.namesHeader;
	// The statuses follow a pattern: B_BAD_VALUE for structures that contradict the file,
	// B_NOT_SUPPORTED for kinds of ELF the reader does not handle, and B_NAME_NOT_FOUND where no
	// usable section of that name turns up. The row "none" proves that the untouched image loads,
	// so the other rows fail through their damage alone.
	const struct {
		const char* damage;
		std::function<void(std::string*)> apply;
		status_t status;
	} cases[] = {
		{"none", [](std::string*) {}, B_OK},
		{"no bytes", [](std::string* b) { b->clear(); }, B_BAD_VALUE},
		{"half a header", [](std::string* b) { b->resize(32); }, B_BAD_VALUE},
		{"no ELF file", [](std::string* b) { *b = "#!/bin/sh\nexit 0\n" + std::string(64, ' '); },
			B_BAD_VALUE},
		{"cut in the section headers", [=](std::string* b) { b->resize(shoff + 1); },
			B_BAD_VALUE},
		{"32-bit", [](std::string* b) { (*b)[EI_CLASS] = ELFCLASS32; }, B_NOT_SUPPORTED},
		{"big-endian", [](std::string* b) { (*b)[EI_DATA] = ELFDATA2MSB; }, B_NOT_SUPPORTED},
		{"section headers past the end", [](std::string* b) {
			put<uint64>(b, offsetof(Elf64_Ehdr, e_shoff), b->size()); }, B_BAD_VALUE},
		{"another header size", [](std::string* b) {
			// 40 is the size of a 32-bit section header; the 64-bit one takes 64 bytes.
			put<uint16>(b, offsetof(Elf64_Ehdr, e_shentsize), 40); }, B_BAD_VALUE},
		{"names in no section", [](std::string* b) {
			// The largest index below ELF's reserved range, so it is an ordinary index that is far
			// too high.
			put<uint16>(b, offsetof(Elf64_Ehdr, e_shstrndx), 0xfeff); }, B_BAD_VALUE},
		{"no section names", [](std::string* b) {
			put<uint16>(b, offsetof(Elf64_Ehdr, e_shstrndx), SHN_UNDEF); }, B_NAME_NOT_FOUND},
		{"too many sections to count", [](std::string* b) {
			// In ELF a zero here can mean that the real count, too large for this field, is kept
			// in the first section header.
			put<uint16>(b, offsetof(Elf64_Ehdr, e_shnum), 0); }, B_NOT_SUPPORTED},
		{"names past the end", [=](std::string* b) {
			put<uint64>(b, names + offsetof(Elf64_Shdr, sh_size), UINT64_MAX); }, B_BAD_VALUE},
		{"names of another type", [=](std::string* b) {
			put<uint32>(b, names + offsetof(Elf64_Shdr, sh_type), SHT_PROGBITS); }, B_BAD_VALUE},
		{"a name past the names", [=](std::string* b) {
			// A name that cannot be looked up does not make the file bad; the section just goes
			// unrecognised, hence the different status.
			put<uint32>(b, res + offsetof(Elf64_Shdr, sh_name), 0xffffff); }, B_NAME_NOT_FOUND},
		{"resources past the end", [=](std::string* b) {
			put<uint64>(b, res + offsetof(Elf64_Shdr, sh_offset), b->size()); }, B_BAD_VALUE},
		{"resources longer than the file", [=](std::string* b) {
			// Added to the section's offset, this size wraps around to a small number, so a check
			// of the plain sum would let it through.
			put<uint64>(b, res + offsetof(Elf64_Shdr, sh_size), UINT64_MAX - 8); }, B_BAD_VALUE},
		{"resources cut short", [=](std::string* b) {
			// The section still lies within the file; it is its last entry that now lacks a byte,
			// so the fault shows only when the entries are read.
			put<uint64>(b, res + offsetof(Elf64_Shdr, sh_size),
				get<uint64>(*b, res + offsetof(Elf64_Shdr, sh_size)) - 1); }, B_BAD_VALUE},
		{"resources without bytes", [=](std::string* b) {
			// A section of this type takes up no space in the file, so there is nothing to read
			// from it.
			put<uint32>(b, res + offsetof(Elf64_Shdr, sh_type), SHT_NOBITS); }, B_NAME_NOT_FOUND},
	};
	for (const auto& test : cases) {
		std::string bytes = probe.bytes;
		test.apply(&bytes);
		BResources resources;
		EXPECT_EQ(resources.SetToImage(bytes.data(), bytes.size()), test.status) << test.damage;
		EXPECT_EQ(resources.CountResources(), test.status == B_OK ? 7 : 0) << test.damage;
	}
}

TEST(BResources, SetToReportsFilesItCannotRead)
{
	ScratchDirectory scratch;
	BResources resources;
	EXPECT_EQ(resources.SetTo((scratch / "missing").c_str()), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(resources.SetTo(scratch.Path().c_str()), B_IS_A_DIRECTORY);
	// The tool is a proper ELF program without resources, unlike the two paths before it, which
	// cannot be read as files at all.
	EXPECT_EQ(resources.SetTo(kRescomp.c_str()), B_NAME_NOT_FOUND);
	// InitCheck repeats the status of the latest SetTo on the same object.
	EXPECT_EQ(resources.InitCheck(), B_NAME_NOT_FOUND);
}

TEST(Rescomp, CompilesEachKindOfContent)
{
	ScratchDirectory scratch;
	WriteFile(scratch / "test.rdef",
		"# every kind of content\n"
		"key . 255\nkey x 0  # black\nkey W 0xd7\n"
		"resource 'TEST' -7 \"numbers\"\n"
		"\tuint32 0x01020304 uint32 4294967295\n"
		"\tstring \"tab\\there \\\"quoted\\\" back\\\\slash\"\n"
		"end\n"
		"resource 1234 5 \"message\" message 'abcd' end\n"
		"resource 'PIXL' 0 \"pixels\"\n\ticon 3 2\n\t\t.xW\n\t\tW.x\nend\n");
	auto result = RunProgram({kRescomp, "--blob", scratch / "test.bin", scratch / "test.rdef"});
	ASSERT_EQ(result.exitStatus, 0) << result.err;
	const std::string bytes = ReadFile(scratch / "test.bin");
	BResources resources;
	ASSERT_EQ(resources.Unflatten(bytes.data(), bytes.size()), B_OK);
	ASSERT_EQ(resources.CountResources(), 3);
	const uint32 numbers[] = {0x01020304, 0xffffffff};
	const char text[] = "tab\there \"quoted\" back\\slash";
	// The contents of one resource are joined without gaps: eight bytes for the two numbers, then
	// the text. Its sizeof includes the closing NUL, which the string content also stores.
	EXPECT_EQ(resource(resources, 'TEST', -7),
		std::string(reinterpret_cast<const char*>(numbers), 8) + std::string(text, sizeof(text)));
	const std::string flattened = resource(resources, 1234, 5);
	BMessage message;
	ASSERT_EQ(message.Unflatten(flattened.data(), flattened.size()), B_OK);
	EXPECT_EQ(message.what, uint32('abcd'));
	EXPECT_TRUE(message.IsEmpty());
	// The keys turn the row .xW into ff 00 d7 and W.x into d7 ff 00. The length 6 is needed
	// because the data contains zeros, which would end a plain C string.
	EXPECT_EQ(resource(resources, 'PIXL', 0), std::string("\xff\x00\xd7\xd7\xff\x00", 6));
	EXPECT_TRUE(resources.HasResource('PIXL', "pixels"));
}

TEST(Rescomp, RefusesFaultyTextWithItsLine)
{
	const struct { std::string text; const char* fault; } cases[] = {
		{"banana\n", "line 1: expected key or resource"},
		{"resource 'MIMS' 1 \"x\"\n\tstring \"a\"\n", "line 3: expected content or end"},
		{"resource 'MIMS' 1 \"x\"\n\tstrin \"a\"\nend\n", "line 2: expected content or end"},
		{"resource 'MIMS' 1 \"x\" string \"a\\q\" end", "line 1: unknown escape"},
		{"resource 'MIMS' 1 \"x\"\nstring \"abc\n\" end\n", "line 2: unterminated quote"},
		{"resource 'MIM' 1 \"x\" end", "line 1: a code has four characters"},
		{"resource 'MIMS' one \"x\" end", "line 1: expected a number"},
		{"resource 'APPF' 1 \"f\" uint32 -1 end", "line 1: number out of range"},
		{"key x 256\n", "line 1: number out of range"},
		{"key xy 3\n", "line 1: expected one pixel character"},
		{"\n\x01", "line 2: unexpected character"},
		{"resource 'PIXL' 1 \"p\"\n\ticon 2 1\n\tab\nend\n", "line 3: no key for the pixel 'a'"},
		{"key a 1\nresource 'PIXL' 1 \"p\"\n\ticon 2 2\n\taa\n\ta\nend\n",
			"line 5: expected a row of 2 pixels"},
		{"key a 1\nresource 'ICON' 1 \"i\"\n\ticon 16 16\n",
			"line 3: this type holds an icon of 32 x 32"},
		{"resource 'APPF' 1 \"f\"\n\tstring \"ab\"\nend\n",
			"line 3: wrong size for the resource's type"},
		{"resource 'APPV' 1 \"v\" uint32 1 end", "line 1: wrong size for the resource's type"},
		{"resource 'APPV' 1 \"v\"\n\tversion 1 0 0 final 0 \"" + std::string(64, 's')
			+ "\" \"\"\nend\n", "line 2: version text too long"},
		{"resource 'APPV' 1 \"v\" version 1 0 0 late 0 \"\" \"\" end",
			"line 1: expected a number"},
		{"resource 'MIMS' 1 \"a\" end\nresource 'MIMS' 1 \"b\" end\n",
			"line 2: a resource of this type and id exists already"},
	};
	ScratchDirectory scratch;
	for (const auto& test : cases) {
		WriteFile(scratch / "faulty.rdef", test.text);
		auto result = RunProgram({kRescomp, "--blob", scratch / "out", scratch / "faulty.rdef"});
		EXPECT_EQ(result.exitStatus, 1) << test.text;
		// The slash binds tighter than the plus, so this builds the file's path, a colon and then
		// the fault.
		EXPECT_NE(result.err.find(scratch / "faulty.rdef: " + test.fault), std::string::npos)
			<< test.text << "\n" << result.err;
	}
}

TEST(Rescomp, RefusesAnIncompleteCommandLine)
{
	// In turn: no arguments, an input without a mode, two modes at once and an unknown option.
	// Such calls exit with 2, while faulty input exits with 1.
	const std::vector<std::vector<std::string>> commands = {
		{kRescomp},
		{kRescomp, kResourceText},
		{kRescomp, "--blob", "/tmp/x", "--list", kProbe},
		{kRescomp, "--frobnicate", kResourceText},
	};
	for (const auto& command : commands) {
		auto result = RunProgram(command);
		// The four commands differ in length, so the size is enough to tell which one failed.
		EXPECT_EQ(result.exitStatus, 2) << command.size();
		EXPECT_NE(result.err.find("usage: rescomp"), std::string::npos);
	}
}

TEST(Rescomp, SaysWhichFileItCannotReadOrWrite)
{
	ScratchDirectory scratch;
	// A directory as input, an input that does not exist, and an output inside a directory that
	// does not exist.
	const struct { std::vector<std::string> command; std::string message; } cases[] = {
		{{kRescomp, "--blob", scratch / "out", scratch.Path()}, "cannot read " + scratch.Path()},
		{{kRescomp, "--blob", scratch / "out", scratch / "missing"},
			"cannot read " + scratch / "missing"},
		{{kRescomp, "--blob", scratch / "no/out", kResourceText},
			"cannot write " + scratch / "no/out"},
	};
	for (const auto& test : cases) {
		auto result = RunProgram(test.command);
		EXPECT_EQ(result.exitStatus, 1) << test.message;
		EXPECT_NE(result.err.find("rescomp: " + test.message + "\n"), std::string::npos)
			<< result.err;
	}
	// An input that cannot be read must not leave an output file behind.
	EXPECT_FALSE(testing_files::Exists(scratch / "out"));
}

TEST(RescompList, ShowsEachResourceOfABuiltProgram)
{
	auto result = RunProgram({kRescomp, "--list", kProbe});
	ASSERT_EQ(result.exitStatus, 0) << result.err;
	// Each part is searched for on its own, so their order is not checked. The file types are
	// split around their size, which leaves that number open, while the version's 680 bytes are
	// two records of 340.
	const std::string expected[] = {
		"'MIMS' 1 \"BEOS:APP_SIG\" 33 bytes\n\tstring \"application/x-Quenlow.Tailwright\"\n",
		"'APPV' 1 \"BEOS:APP_VERSION\" 680 bytes\n"
		"\tapp version 1.0.0 final, internal 0, short \"Tailwright\", long \""
			+ std::string(kLongInfo) + "\"\n"
		"\tsystem version 0.0.0 development, internal 0, short \"\", long \"\"\n",
		"'APPF' 1 \"BEOS:APP_FLAGS\" 4 bytes\n\tflags 0x00000000\n",
		"'MSGG' 1 \"BEOS:FILE_TYPES\" ", "bytes\n\tmessage 0 with 0 fields\n",
		"'MIMS' 2 \"BEOS:TYPE\" 35 bytes\n\tstring \"application/x-vnd.Be-elfexecutable\"\n",
		"'ICON' 101 \"BEOS:L:STD_ICON\" 1024 bytes\n\ticon 32 x 32\n\t|" + std::string(32, ' '),
		"'MICN' 101 \"BEOS:M:STD_ICON\" 256 bytes\n\ticon 16 x 16\n\t|" + std::string(16, ' '),
	};
	for (const std::string& part : expected)
		EXPECT_NE(result.out.find(part), std::string::npos) << part << "\nin\n" << result.out;
}

TEST(RescompList, SaysWhyThereIsNothingToList)
{
	ScratchDirectory scratch;
	WriteFile(scratch / "text", "no ELF file at all");
	// A valid program without resources, a file that is no program and a missing file each get
	// their own reason, so the listing never fails without saying why.
	const struct { std::string path; const char* why; } cases[] = {
		{kRescomp, "has no resources"},
		{scratch / "text", "is damaged, or no ELF file"},
		{scratch / "missing", "cannot be read"},
	};
	for (const auto& test : cases) {
		auto result = RunProgram({kRescomp, "--list", test.path});
		EXPECT_EQ(result.exitStatus, 1) << test.path;
		EXPECT_NE(result.err.find(test.path + " " + test.why), std::string::npos) << result.err;
	}
}

TEST(ColorMap, HoldsTheDocumentedColours)
{
	// The first rows fit a cube of six levels per channel, 51 apart, at index 36 * red + 6 * green
	// + blue: 180 is full red, 30 full green, 5 full blue, and 43 = 36 + 6 + 1 is the grey 51, 51,
	// 51. The rows from 216 to 254 are further greys.
	const struct { int index; rgb_color color; } cases[] = {
		{0, {0, 0, 0, 255}}, {215, {255, 255, 255, 255}}, {180, {255, 0, 0, 255}},
		{30, {0, 255, 0, 255}}, {5, {0, 0, 255, 255}}, {43, {51, 51, 51, 255}},
		{216, {6, 6, 6, 255}}, {242, {172, 172, 172, 255}}, {254, {249, 249, 249, 255}},
		{B_TRANSPARENT_MAGIC_CMAP8, {255, 255, 255, 0}},
	};
	for (const auto& test : cases) {
		const rgb_color& color = system_colors()->color_list[test.index];
		EXPECT_EQ(memcmp(&color, &test.color, sizeof(color)), 0) << test.index;
		uint8 rgba[4];
		const uint8 index = test.index;
		// The conversion must agree with the table byte for byte, in the order red, green, blue,
		// alpha.
		cmap8_to_rgba(&index, 1, rgba);
		EXPECT_EQ(memcmp(rgba, &test.color, 4), 0) << test.index;
	}
	// Stops before 255, the one index that is transparent.
	for (int index = 0; index < 255; index++)
		EXPECT_EQ(system_colors()->color_list[index].alpha, 255) << index;
}
