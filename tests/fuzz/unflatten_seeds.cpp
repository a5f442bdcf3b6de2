// Writes the seeds of unflatten_fuzz into a directory: real flattened
// messages of the kinds the program reads and sends.
//   unflatten_seeds DIR
#include <Entry.h>
#include <File.h>
#include <Message.h>

#include <cstdio>
#include <string>

// A point and an int8, each a single fixed-size value, in the order the window itself saves them.
static BMessage settings()
{
	BMessage message;
	message.AddPoint("winloc", BPoint(300, 200));
	message.AddInt8("CorrectionStyle", 3);
	return message;
}

// Three values under one name give the seed a field with a count above one, whose items differ in
// length.
static BMessage job()
{
	BMessage message('refs');
	const char* names[] = {"photo.jpeg", "README", "archive.tar.gz"};
	for (const char* name : names) {
		entry_ref ref(2049, 1312, name);
		ref.set_directory_path("/home/user/Downloads");
		message.AddRef("refs", &ref);
	}
	message.AddInt8("style", 0);
	return message;
}

// Puts a message inside another, so the reader has to recurse, and adds types the other seeds
// lack: bool, int64, rect and raw bytes.
static BMessage nested()
{
	BMessage inner('argv');
	inner.AddString("argv", "Tailwright");
	inner.AddString("argv", "style:add");
	inner.AddInt32("argc", 2);
	BMessage message('outr');
	message.AddMessage("message", &inner);
	message.AddBool("done", false);
	message.AddInt64("when", 1700000000000000LL);
	message.AddRect("frame", BRect(300, 200, 545, 290));
	// The length is passed because raw data has no terminator to mark its end.
	message.AddData("raw", B_RAW_TYPE, "\x01\x02", 2);
	return message;
}

// Erasing on open keeps a longer seed from an earlier run from leaving its tail behind the new
// bytes.
static bool write_seed(const std::string& path, const BMessage& message)
{
	BFile file(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
	return file.InitCheck() == B_OK && message.Flatten(&file) == B_OK;
}

int main(int argc, char** argv)
{
	if (argc != 2) {
		fprintf(stderr, "usage: unflatten_seeds DIR\n");
		return 2;
	}
	std::string directory = argv[1];
	// The chain stops at the first seed that fails, so later ones are not written.
	bool ok = write_seed(directory + "/empty.msg", BMessage())
		&& write_seed(directory + "/settings.msg", settings())
		&& write_seed(directory + "/job.msg", job())
		&& write_seed(directory + "/nested.msg", nested());
	if (!ok)
		fprintf(stderr, "unflatten_seeds: cannot write the seeds into %s\n", argv[1]);
	return ok ? 0 : 1;
}
