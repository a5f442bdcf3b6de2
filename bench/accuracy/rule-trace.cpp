// rule-trace: which of the detection policy's rules decide a file's type and
// name, along the engine's own path (bench/accuracy/run.sh).
//
//   rule-trace < list > rules
//
// Each line of the list is a label, a tab, the path of a file's content, a
// tab and the leaf name the file bears. For each it prints the label, then
// the numbers of the rows (PolicyRules.cpp) that gave the type, the
// extension and the name, and "2h" where a whole-name glob was replaced,
// tab-separated; "-" where the plain correction's own step answered or
// the step was not reached.
#include "ExtensionRule.h"

#include <ContentWindow.h>
#include <MagicDetector.h>
#include <Policy.h>
#include <PolicyRules.h>
#include <TypeRelations.h>

#include <Message.h>
#include <MimeType.h>

#include <fcntl.h>
#include <iostream>
#include <string>
#include <unistd.h>

static const char* number_of(const Rule* rule)
{
	return rule == nullptr || rule->number[0] == '\0' ? "-" : rule->number;
}

// The name's extension by the extension rule, with its dot.
static std::string rule_extension(const std::string& name)
{
	BString text(name.c_str());
	return HasExtension(&text) ? name.substr(text.FindLast(".")) : "";
}

struct Trace {
	const Rule* typing = nullptr;
	const Rule* extension = nullptr;
	const Rule* naming = nullptr;
	bool wholeGlob = false;
};

static Trace trace(MagicDetector& detector, const std::string& path, const std::string& name)
{
	Trace found;
	int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return found;
	std::string type;
	DetectionFailure failure;
	BMessage extensions;
	if (detector.Detect(fd, &type, &failure, &found.typing) == B_OK && !type.empty()
		&& BMimeType(type.c_str()).GetFileExtensions(&extensions) == B_OK) {
		std::string preferred = detection::PreferredExtensionOf(type, extensions,
			&found.extension);
		ContentWindow content(fd);
		std::string extension = rule_extension(name);
		std::string canonical = detection::Canonical(type);
		std::string wanted = preferred.empty() ? name : detection::NameFor(name, extension,
			canonical, preferred, &content, &found.naming);
		std::string stem = name.substr(0, name.size() - extension.size());
		found.wholeGlob = wanted != name && wanted != stem + "." + preferred;
	}
	close(fd);
	return found;
}

int main()
{
	MagicDetector detector;
	if (!detector.IsLoaded()) {
		std::cerr << "rule-trace: libmagic's database does not load\n";
		return 1;
	}
	std::string line;
	while (std::getline(std::cin, line)) {
		size_t first = line.find('\t');
		size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
		if (second == std::string::npos)
			continue;
		Trace found = trace(detector, line.substr(first + 1, second - first - 1),
			line.substr(second + 1));
		std::cout << line.substr(0, first) << '\t' << number_of(found.typing) << '\t'
			<< number_of(found.extension) << '\t' << number_of(found.naming) << '\t'
			<< (found.wholeGlob ? "2h" : "-") << '\n';
	}
	return 0;
}
