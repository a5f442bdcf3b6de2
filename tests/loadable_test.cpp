// Executables that also load as libraries, as Tailwright loads as an add-on:
// clear-pie on a built program, and a target built with tw_make_loadable.
#include "TestFiles.h"

#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <functional>

using testing_files::ReadFile;
using testing_files::ScratchDirectory;
using testing_files::WriteFile;
using testing_files::RunProgram;

// The build supplies these paths as string literals, which is why TEST_BIN_DIR can be joined to
// "/clear-pie" without an operator.
static const std::string kClearPie = TEST_BIN_DIR "/clear-pie";
static const std::string kProbe = RESOURCES_PROBE_PATH;
static const std::string kLoadableProbe = LOADABLE_PROBE_PATH;

// What the program's exported function answers when it is loaded as a
// library, or -1 when it does not load.
static int answer_when_loaded(const std::string& path)
{
	// RTLD_NOW resolves symbols during the load, so an unresolved one shows up here as -1 and not
	// later, inside the call.
	void* image = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
	if (image == nullptr)
		return -1;
	auto answer = reinterpret_cast<int (*)()>(dlsym(image, "probe_answer"));
	// -2 tells a library that loads without the symbol from one that does not load. The call has
	// to come before dlclose, which may unmap the function's code.
	const int result = answer != nullptr ? answer() : -2;
	dlclose(image);
	return result;
}

static void write_program(const std::string& path, const std::string& bytes)
{
	WriteFile(path, bytes);
	// ASSERT_EQ returns from this helper only, so a caller goes on after a failed chmod. The
	// execute bits let RunProgram start the file.
	ASSERT_EQ(chmod(path.c_str(), 0755), 0);
}

static size_t differing_bytes(const std::string& a, const std::string& b)
{
	// Extra length counts as difference too: "abc" against "abXY" gives 1 for the length plus 1
	// for the third byte, so 2.
	size_t count = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
	for (size_t i = 0; i < a.size() && i < b.size(); i++)
		count += a[i] != b[i];
	return count;
}

TEST(ClearPie, MakesABuiltProgramLoadableAndKeepsItRunning)
{
	ScratchDirectory scratch;
	const std::string program = scratch / "probe";
	const std::string original = ReadFile(kProbe);
	write_program(program, original);
	ASSERT_EQ(answer_when_loaded(program), -1) << "glibc loads a PIE: nothing to test";

	auto cleared = RunProgram({kClearPie, program});
	ASSERT_EQ(cleared.exitStatus, 0) << cleared.err;
	EXPECT_EQ(cleared.err, "");
	const std::string changed = ReadFile(program);
	// Exactly one byte may change, and the length must stay the same.
	EXPECT_EQ(differing_bytes(original, changed), 1u);

	auto run = RunProgram({program});
	EXPECT_EQ(run.exitStatus, 0);
	EXPECT_EQ(run.out, "probe runs: 42\n");
	EXPECT_EQ(answer_when_loaded(program), 42);

	// A second run on a cleared file has to succeed and change nothing.
	auto again = RunProgram({kClearPie, program});
	EXPECT_EQ(again.exitStatus, 0) << again.err;
	EXPECT_EQ(ReadFile(program), changed);
}

// Where the probe's dynamic segment header lies.
static size_t dynamic_header(const std::string& bytes)
{
	// Expects a whole 64-bit ELF file. The result is the offset of the table entry, not of the
	// segment; 0 can mean "none" because the ELF header itself lies there.
	Elf64_Ehdr header;
	memcpy(&header, bytes.data(), sizeof(header));
	for (int i = 0; i < header.e_phnum; i++) {
		// With a table at offset 64 and 56-byte entries, the third entry (i = 2) lies at 64 + 2 *
		// 56 = 176.
		const size_t at = header.e_phoff + i * sizeof(Elf64_Phdr);
		Elf64_Phdr segment;
		memcpy(&segment, bytes.data() + at, sizeof(segment));
		if (segment.p_type == PT_DYNAMIC)
			return at;
	}
	return 0;
}

// T sets how many bytes are overwritten, so callers name it: ET_EXEC passed as a plain int would
// write four bytes and spill from e_type into e_machine.
template<typename T> static void put(std::string* bytes, size_t offset, T value)
{
	memcpy(bytes->data() + offset, &value, sizeof(T));
}

TEST(ClearPie, RefusesWhatItDoesNotUnderstandAndLeavesItAlone)
{
	const std::string probe = ReadFile(kProbe);
	const size_t dynamic = dynamic_header(probe);
	ASSERT_NE(dynamic, 0u);
	// Each row spoils a fresh copy of the probe in one way, so the expected message shows which
	// check refused it. Cutting to 100 bytes keeps the 64-byte ELF header, but even a table right
	// behind it would need 120 bytes for its first entry.
	const struct {
		const char* damage;
		std::function<void(std::string*)> apply;
		const char* message;
	} cases[] = {
		{"text", [](std::string* b) { *b = "#!/bin/sh\necho hello\n"; }, "not an ELF file"},
		{"cut short", [](std::string* b) { b->resize(100); }, "program headers out of the file"},
		{"32-bit", [](std::string* b) { (*b)[EI_CLASS] = ELFCLASS32; },
			"not a 64-bit little-endian ELF file"},
		{"fixed addresses", [](std::string* b) {
			put<uint16_t>(b, offsetof(Elf64_Ehdr, e_type), ET_EXEC); },
			"not a position-independent executable"},
		{"no dynamic segment", [=](std::string* b) {
			put<uint32_t>(b, dynamic + offsetof(Elf64_Phdr, p_type), PT_NULL); },
			"no dynamic section"},
		{"dynamic segment past the end", [=](std::string* b) {
			put<uint64_t>(b, dynamic + offsetof(Elf64_Phdr, p_offset), b->size()); },
			"dynamic section out of the file"},
	};
	ScratchDirectory scratch;
	for (const auto& test : cases) {
		std::string bytes = probe;
		test.apply(&bytes);
		const std::string path = scratch / "damaged";
		write_program(path, bytes);
		auto result = RunProgram({kClearPie, path});
		EXPECT_EQ(result.exitStatus, 1) << test.damage;
		EXPECT_NE(result.err.find("clear-pie: " + path + ": " + test.message), std::string::npos)
			<< test.damage << ": " << result.err;
		// A refused file must be left byte for byte as it was.
		EXPECT_EQ(ReadFile(path), bytes) << test.damage;
	}
	auto missing = RunProgram({kClearPie, scratch / "missing"});
	EXPECT_EQ(missing.exitStatus, 1);
	EXPECT_NE(missing.err.find("No such file"), std::string::npos) << missing.err;
	// A call without a file exits with 2, which keeps wrong usage apart from a refused file, 1.
	EXPECT_EQ(RunProgram({kClearPie}).exitStatus, 2);
}

TEST(MakeLoadable, TheTargetBuiltWithItRunsAndLoads)
{
	auto run = RunProgram({kLoadableProbe});
	EXPECT_EQ(run.exitStatus, 0);
	EXPECT_EQ(run.out, "probe runs: 42\n");
	EXPECT_EQ(answer_when_loaded(kLoadableProbe), 42);
}
