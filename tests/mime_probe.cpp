// mime_probe: answers one question to BMimeType and prints the answer, so
// that a test can ask a fresh process, which reads the MIME database anew
// under the environment the test gives it.
//
//   mime_probe extensions TYPE     the extensions, space-separated
//   mime_probe types EXTENSION     the types listing it, space-separated
//   mime_probe canonical TYPE      the canonical name
//   mime_probe subclass TYPE OF    "true" or "false"
//   mime_probe installed TYPE      "true" or "false"
//
// A failing call prints "status" and the code in hex.

#include <Message.h>
#include <MimeType.h>

#include <cstdio>
#include <cstring>
#include <string>

static int print_strings(status_t status, const BMessage& message, const char* field)
{
	if (status != B_OK) {
		printf("status %#x\n", static_cast<unsigned>(status));
		return 0;
	}
	std::string line;
	const char* value;
	for (int32 i = 0; message.FindString(field, i, &value) == B_OK; i++)
		line += (i > 0 ? " " : "") + std::string(value);
	printf("%s\n", line.c_str());
	return 0;
}

int main(int argc, char** argv)
{
	if (argc < 3) {
		fprintf(stderr, "usage: mime_probe QUESTION ARGUMENT...\n");
		return 2;
	}
	const char* question = argv[1];
	BMimeType mime(argv[2]);
	BMessage answer;
	if (strcmp(question, "extensions") == 0)
		return print_strings(mime.GetFileExtensions(&answer), answer, "extensions");
	if (strcmp(question, "types") == 0)
		return print_strings(BMimeType::GetTypesForExtension(argv[2], &answer), answer, "types");
	if (strcmp(question, "canonical") == 0) {
		BString canonical;
		status_t status = mime.GetCanonicalType(&canonical);
		if (status == B_OK)
			answer.AddString("canonical", canonical);
		return print_strings(status, answer, "canonical");
	}
	if (strcmp(question, "subclass") == 0 && argc == 4) {
		printf("%s\n", mime.IsSubclassOf(argv[3]) ? "true" : "false");
		return 0;
	}
	if (strcmp(question, "installed") == 0) {
		printf("%s\n", mime.IsInstalled() ? "true" : "false");
		return 0;
	}
	fprintf(stderr, "mime_probe: unknown question '%s'\n", question);
	return 2;
}
