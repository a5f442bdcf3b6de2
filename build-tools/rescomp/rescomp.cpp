// rescomp, the resource compiler. It reads an application's resources as
// text (ResourceText.h) and writes them in the platform's resource format
// (Resources.h): as a C source that, compiled into the executable, holds them
// in its resource section, or as the bare bytes of that section. With --list
// it prints the resources of a built executable instead. (The desktop's
// icons are drawn of their own, desktop/icons/.)
//
//     rescomp [--source FILE.c] [--blob FILE] TEXT
//     rescomp --list EXECUTABLE

#include "ResourceListing.h"
#include "ResourceText.h"

#include <DataIO.h>
#include <File.h>
#include <Resources.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

static constexpr size_t kBytesPerLine = 16;

struct Options {
	std::string text;
	std::string source;
	std::string blob;
	std::string list;
};

static bool parse_options(int argc, char** argv, Options* options)
{
	const struct { const char* flag; std::string Options::*value; } flags[] = {
		{"--source", &Options::source}, {"--blob", &Options::blob},
		{"--list", &Options::list},
	};
	for (int i = 1; i < argc; i++) {
		const auto* flag = std::find_if(std::begin(flags), std::end(flags),
			[&](const auto& candidate) { return strcmp(argv[i], candidate.flag) == 0; });
		if (flag != std::end(flags) && i + 1 < argc)
			options->*flag->value = argv[++i];
		else if (argv[i][0] == '-' || !options->text.empty())
			return false;
		else
			options->text = argv[i];
	}
	if (!options->list.empty())
		return options->text.empty() && options->source.empty() && options->blob.empty();
	return !options->text.empty() && (!options->source.empty() || !options->blob.empty());
}

static bool read_file(const std::string& path, std::string* text)
{
	BFile file(path.c_str(), B_READ_ONLY);
	off_t size;
	if (file.InitCheck() != B_OK || file.GetSize(&size) != B_OK)
		return false;
	text->resize(size);
	return file.ReadExactly(text->data(), text->size()) == B_OK;
}

static bool write_file(const std::string& path, const std::string& bytes)
{
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out.write(bytes.data(), bytes.size());
	out.close();
	return !out.fail();
}

// A non-loaded section of the bytes, so that the linker keeps them in the
// file without mapping them into memory; retained ("R"), since nothing
// refers to it and an unused-section collection would drop it.
static std::string section_source(const std::string& bytes, const std::string& textPath)
{
	std::string source = "/* Made by rescomp from "
		+ std::filesystem::path(textPath).filename().string()
		+ ": the resources, in their section. */\n__asm__(\n\t\".pushsection "
		+ BResources::kSectionName + ",\\\"R\\\",@progbits\\n\"\n";
	for (size_t i = 0; i < bytes.size(); i += kBytesPerLine) {
		source += "\t\".byte ";
		for (size_t j = i; j < bytes.size() && j < i + kBytesPerLine; j++) {
			char byte[8];
			snprintf(byte, sizeof(byte), "%s0x%02x", j > i ? "," : "", uint8(bytes[j]));
			source += byte;
		}
		source += "\\n\"\n";
	}
	return source + "\t\".popsection\\n\");\n";
}

static int compile(const Options& options)
{
	std::string text;
	if (!read_file(options.text, &text)) {
		fprintf(stderr, "rescomp: cannot read %s\n", options.text.c_str());
		return 1;
	}
	BResources resources;
	std::string error;
	if (!read_resource_text(text, &resources, &error)) {
		fprintf(stderr, "rescomp: %s: %s\n", options.text.c_str(), error.c_str());
		return 1;
	}
	BMallocIO flattened;
	if (resources.Flatten(&flattened) != B_OK) {
		fprintf(stderr, "rescomp: cannot flatten the resources\n");
		return 1;
	}
	const std::string bytes(static_cast<const char*>(flattened.Buffer()),
		flattened.BufferLength());
	const struct { const std::string& path; std::string contents; } outputs[] = {
		{options.source, options.source.empty() ? "" : section_source(bytes, options.text)},
		{options.blob, bytes},
	};
	for (const auto& output : outputs) {
		if (!output.path.empty() && !write_file(output.path, output.contents)) {
			fprintf(stderr, "rescomp: cannot write %s\n", output.path.c_str());
			return 1;
		}
	}
	return 0;
}

static const char* reading_failure(status_t status)
{
	switch (status) {
		case B_NAME_NOT_FOUND: return "has no resources";
		case B_BAD_VALUE: return "is damaged, or no ELF file";
		case B_NOT_SUPPORTED: return "is of a kind not understood";
		default: return "cannot be read";
	}
}

static int list(const Options& options)
{
	BResources resources(options.list.c_str());
	if (resources.InitCheck() != B_OK) {
		fprintf(stderr, "rescomp: %s %s\n", options.list.c_str(),
			reading_failure(resources.InitCheck()));
		return 1;
	}
	list_resources(resources, stdout);
	return fflush(stdout) == 0 ? 0 : 1;
}

int main(int argc, char** argv)
{
	Options options;
	if (!parse_options(argc, argv, &options)) {
		fprintf(stderr, "usage: rescomp [--source FILE.c] [--blob FILE] TEXT\n"
			"       rescomp --list EXECUTABLE\n");
		return 2;
	}
	return options.list.empty() ? compile(options) : list(options);
}
