// The storage kit on real files, links and extended attributes in a
// temporary directory, and its faults through the system-call seam.
#include "ScopedVariable.h"
#include "TestFiles.h"

#include <AttributeStore.h>
#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <FindDirectory.h>
#include <Node.h>
#include <Path.h>
#include <SystemCalls.h>
#include <Volume.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A file that is missing or can't be opened reads as an empty string, not as a failure, so a
// comparison with non-empty text also shows that the file is there.
std::string read_text(const fs::path& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), {});
}

// Truncates an existing file in place, so the node stays the same and just its content changes.
// The temporary stream closes at the end of the statement, which puts the text on disk before the
// caller's next line.
void write_text(const fs::path& path, const std::string& text)
{
	std::ofstream(path, std::ios::binary) << text;
}

// What getfattr prints as the value, byte for byte.
std::string getfattr_value(const fs::path& path, const char* name)
{
	std::string command = "getfattr --only-values -n '" + std::string(name) + "' '"
		+ path.string() + "' 2>/dev/null";
	// The command's messages are thrown away, so a missing attribute comes back as an empty
	// string, just as an empty one does. Tests that must tell the two apart use has_xattr or
	// GetAttrInfo.
	FILE* pipe = popen(command.c_str(), "r");
	std::string value;
	char buffer[256];
	size_t got;
	// Appends by count rather than as a C string, so that null bytes within or at the end of a
	// value are kept.
	while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
		value.append(buffer, got);
	pclose(pipe);
	return value;
}

// A size of 0 asks getxattr for the value's length without copying it. An empty attribute gives 0
// and so counts as present; a missing one gives -1.
bool has_xattr(const fs::path& path, const char* name)
{
	return getxattr(path.c_str(), name, nullptr, 0) >= 0;
}

// Gives each test a directory of its own with one seven-byte file, a folder and a link to each.
// Tests change these freely, since the directory is made anew for the next one.
class Storage : public testing::Test {
protected:
	void SetUp() override
	{
		// mkdtemp overwrites the X's with the name it picked, so this must be a writable array and
		// not a pointer to a literal.
		char pattern[] = "/tmp/storage_test.XXXXXX";
		ASSERT_NE(mkdtemp(pattern), nullptr);
		// The tests compare whole paths with what the kit resolved. Were /tmp itself a link, the
		// unresolved name would differ from the kit's, so links are resolved here once.
		fDir = fs::canonical(pattern);
		write_text(fDir / "file", "content");
		fs::create_directory(fDir / "sub");
		fs::create_symlink("file", fDir / "link");
		fs::create_directory_symlink("sub", fDir / "sublink");
	}

	void TearDown() override
	{
		// Some tests arm a fault for every call and leave it so, and a failed assertion can leave
		// a test early. Without this the fault would strike the next test in the same process.
		sys::ClearFaults();
		fs::remove_all(fDir);
	}

	// Returns a string by value: a pointer from P(...).c_str() is good until the end of the full
	// expression, so a table or variable that outlives the statement must hold the string itself.
	std::string P(const std::string& leaf) const { return (fDir / leaf).string(); }

	fs::path fDir;
};

}  // namespace

// A ref is the resolved directory plus a leaf that is neither followed nor required to exist. A
// missing directory fails, a missing leaf doesn't.
TEST_F(Storage, RefForPath)
{
	struct Case {
		std::string path;
		status_t status;
		std::string directory;
		std::string name;
	};
	std::string parent = fDir.parent_path().string();
	// Trailing slashes and dots are resolved before the split. With the test in
	// /tmp/storage_test.ab, the path sub/.. means that directory itself, so the ref's directory is
	// /tmp and its name storage_test.ab. The root has no leaf to split off and gets the name ".".
	const Case cases[] = {
		{P("file"), B_OK, fDir, "file"},
		{"file", B_OK, fDir, "file"},  // relative to the working directory
		{"./sub/../file", B_OK, fDir, "file"},
		{P("link"), B_OK, fDir, "link"},  // the leaf is not followed
		{P("sublink/x"), B_OK, P("sub"), "x"},  // the directory is resolved
		{P("missing"), B_OK, fDir, "missing"},
		{P("sub/"), B_OK, fDir, "sub"},
		{P("sub/."), B_OK, fDir, "sub"},
		{P("sub/.."), B_OK, parent, fDir.filename()},
		{"/", B_OK, "/", "."},
		{P("nodir/file"), B_ENTRY_NOT_FOUND, "", ""},
		{P("file/x"), B_NOT_A_DIRECTORY, "", ""},
		{"", B_BAD_VALUE, "", ""},
	};
	// The relative cases need fDir as working directory. It belongs to the whole process, so it is
	// put back after the loop.
	fs::path oldDirectory = fs::current_path();
	fs::current_path(fDir);
	for (const Case& c : cases) {
		SCOPED_TRACE(c.path);
		entry_ref ref;
		ASSERT_EQ(get_ref_for_path(c.path.c_str(), &ref), c.status);
		if (c.status != B_OK) {
			// A failed call must leave no half-filled ref behind: the name stays null.
			EXPECT_EQ(ref.name, nullptr);
			continue;
		}
		EXPECT_STREQ(ref.directory_path(), c.directory.c_str());
		EXPECT_STREQ(ref.name, c.name.c_str());
		// Besides its path, the ref records the directory's device and inode numbers, by which
		// StaleRefFails tells a directory from another at the same path.
		struct stat status;
		ASSERT_EQ(stat(c.directory.c_str(), &status), 0);
		EXPECT_EQ(ref.device, status.st_dev);
		EXPECT_EQ(ref.directory, status.st_ino);
	}
	fs::current_path(oldDirectory);
}

// A ref or an entry may name a file that is yet to be made. The absence shows when BFile opens it,
// or when Exists is asked, not in the entry's InitCheck.
TEST_F(Storage, MissingLeafOpensAsNotFound)
{
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(P("missing").c_str(), &ref), B_OK);
	BFile file(&ref, B_READ_ONLY);
	EXPECT_EQ(file.InitCheck(), B_ENTRY_NOT_FOUND);
	BEntry entry(&ref);
	EXPECT_EQ(entry.InitCheck(), B_OK);
	EXPECT_FALSE(entry.Exists());
}

TEST_F(Storage, RenameNeverReplaces)
{
	write_text(fDir / "taken", "other");
	BEntry entry(P("file").c_str());
	ASSERT_EQ(entry.InitCheck(), B_OK);
	EXPECT_EQ(entry.Rename("taken"), B_FILE_EXISTS);
	EXPECT_EQ(read_text(fDir / "file"), "content");
	EXPECT_EQ(read_text(fDir / "taken"), "other");
	// After a refused rename the entry must still stand for the file under its old name.
	EXPECT_STREQ(entry.Name(), "file");
	// A new name has to be a single leaf: an empty one, one with a slash and the two dot names are
	// refused before anything moves.
	for (const char* bad : {"", "a/b", ".", ".."})
		EXPECT_EQ(entry.Rename(bad), B_BAD_VALUE) << bad;
	EXPECT_EQ(BEntry().Rename("x"), B_NO_INIT);
}

// The entry takes on the new name itself, so the path and the ref made from it afterwards lead to
// the renamed file.
TEST_F(Storage, RenameFollowsTheNewName)
{
	BEntry entry(P("file").c_str());
	ASSERT_EQ(entry.Rename("renamed"), B_OK);
	EXPECT_FALSE(fs::exists(fDir / "file"));
	EXPECT_EQ(read_text(fDir / "renamed"), "content");
	EXPECT_TRUE(entry.Exists());
	char name[B_FILE_NAME_LENGTH];
	ASSERT_EQ(entry.GetName(name), B_OK);
	EXPECT_STREQ(name, "renamed");
	BPath path;
	ASSERT_EQ(path.SetTo(&entry), B_OK);
	EXPECT_STREQ(path.Path(), P("renamed").c_str());
	entry_ref ref;
	ASSERT_EQ(entry.GetRef(&ref), B_OK);
	EXPECT_EQ(BFile(&ref, B_READ_ONLY).InitCheck(), B_OK);
}

TEST_F(Storage, RenameWithClobberReplaces)
{
	write_text(fDir / "taken", "other");
	BEntry entry(P("file").c_str());
	ASSERT_EQ(entry.Rename("taken", true), B_OK);
	EXPECT_EQ(read_text(fDir / "taken"), "content");
	EXPECT_FALSE(fs::exists(fDir / "file"));
}

// Where the filesystem refuses the flag, the fallback refuses to replace too.
TEST_F(Storage, RenameFallbackNeverReplaces)
{
	write_text(fDir / "taken", "other");
	BEntry entry(P("file").c_str());
	// EINVAL is what renameat2 returns where the filesystem doesn't support the flag. The fault is
	// spent after one call, so it is armed again before the second rename.
	sys::InjectFault(sys::Call::RenameAt2, EINVAL);
	EXPECT_EQ(entry.Rename("taken"), B_FILE_EXISTS);
	EXPECT_EQ(read_text(fDir / "taken"), "other");
	sys::InjectFault(sys::Call::RenameAt2, EINVAL);
	ASSERT_EQ(entry.Rename("fresh"), B_OK);
	EXPECT_EQ(read_text(fDir / "fresh"), "content");
	EXPECT_FALSE(fs::exists(fDir / "file"));
	EXPECT_STREQ(entry.Name(), "fresh");
}

// Without the flag, a rename waits for the directory's lock, which the
// platform's other renames there hold, and then still never replaces.
TEST_F(Storage, WithoutTheFlagARenameTakesTheDirectorysLock)
{
	write_text(fDir / "taken", "other");
	// A flock lock belongs to the open file description, not to the process. Held through this
	// descriptor, it therefore blocks a lock taken through another one, even in the same process.
	int directory = open(fDir.c_str(), O_RDONLY | O_DIRECTORY);
	ASSERT_EQ(flock(directory, LOCK_EX), 0);
	// The thread shares the descriptor, so it can release the lock that the main thread took.
	// Without it the rename below would wait forever.
	std::thread holder([directory] {
		std::this_thread::sleep_for(std::chrono::milliseconds(200));
		flock(directory, LOCK_UN);
	});
	// Armed for every call, so that both the rename to a fresh name and the later one to a taken
	// name go through the fallback.
	sys::InjectFault(sys::Call::RenameAt2, EINVAL, 0, sys::kEveryCall);
	auto start = std::chrono::steady_clock::now();
	BEntry entry(P("file").c_str());
	EXPECT_EQ(entry.Rename("fresh"), B_OK);
	// The holder may begin its 200 ms sleep a little before the clock starts, so the wait seen
	// here can be shorter. 150 ms leaves room for that and is still far longer than a rename that
	// doesn't wait.
	EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
	holder.join();
	close(directory);
	EXPECT_EQ(entry.Rename("taken"), B_FILE_EXISTS);
	EXPECT_EQ(read_text(fDir / "taken"), "other");
	EXPECT_EQ(read_text(fDir / "fresh"), "content");
}

// Where the file system keeps no user attributes, the platform keeps them
// for the node as long as its content stays as it was, and nothing once
// the last is removed.
TEST_F(Storage, AttributesKeptForAVolumeWithoutThemGoWithTheirNode)
{
	// The platform's store goes into an attributes folder under XDG_RUNTIME_DIR. Pointing that
	// into the test's directory keeps the user's own store out of it.
	fs::create_directory(P("runtime"));
	ScopedVariable runtime("XDG_RUNTIME_DIR", P("runtime").c_str());
	// With all three calls answering EOPNOTSUPP, the kit sees a volume without user attributes,
	// whatever the real one under /tmp can do.
	for (sys::Call call : {sys::Call::FGetXattr, sys::Call::FSetXattr, sys::Call::FRemoveXattr})
		sys::InjectFault(call, EOPNOTSUPP, 0, sys::kEveryCall);
	BNode node(P("file").c_str());
	ASSERT_EQ(node.WriteAttr("a", B_STRING_TYPE, 0, "1", 2), 2);
	// An empty value is still an attribute: writing it gives 0 bytes, its first removal succeeds
	// and the second finds nothing.
	ASSERT_EQ(node.WriteAttr("b", B_RAW_TYPE, 0, "", 0), 0);
	EXPECT_EQ(fs::status(P("runtime/attributes")).permissions() & fs::perms::all,
		fs::perms::owner_all);
	EXPECT_EQ(node.RemoveAttr("a"), B_OK);
	EXPECT_EQ(node.RemoveAttr("b"), B_OK);
	EXPECT_EQ(node.RemoveAttr("b"), B_ENTRY_NOT_FOUND);
	// The store's lock and the volume's index stay.
	struct stat status;
	ASSERT_EQ(stat(P("file").c_str(), &status), 0);
	char index[48];
	// The index is named after the volume's device numbers in hexadecimal: device 8:17 gives
	// 8.11.index. Such a name begins with a hexadecimal digit and thus sorts before "lock" in the
	// list below.
	snprintf(index, sizeof(index), "%x.%x.index", major(status.st_dev), minor(status.st_dev));
	std::vector<std::string> kept;
	for (const auto& entry : fs::directory_iterator(P("runtime/attributes")))
		kept.push_back(entry.path().filename().string());
	std::sort(kept.begin(), kept.end());
	EXPECT_EQ(kept, (std::vector<std::string>{index, "lock"}));

	ASSERT_EQ(node.WriteAttr("a", B_STRING_TYPE, 0, "1", 2), 2);
	// Rewrites the same node in place. The inode is unchanged, so it must be the changed content
	// that makes the kept attribute lapse.
	write_text(fDir / "file", "other content");
	attr_info info;
	EXPECT_EQ(node.GetAttrInfo("a", &info), B_ENTRY_NOT_FOUND);
	BVolume volume;
	ASSERT_EQ(node.GetVolume(&volume), B_OK);
	EXPECT_FALSE(volume.KnowsAttr());
	// With the faults gone the same volume knows attributes again, and the file bears none: what
	// was written above went to the store and not to the file.
	sys::ClearFaults();
	ASSERT_EQ(node.GetVolume(&volume), B_OK);
	EXPECT_TRUE(volume.KnowsAttr());
	EXPECT_FALSE(has_xattr(fDir / "file", "user.a"));
}

// A volume's nodes leave a bounded store: past twice kKeptNodes of them the
// older ones' attributes go, the newest kKeptNodes' stay.
TEST_F(Storage, AttributesKeptForAVolumeWithoutThemStayBounded)
{
	fs::create_directory(P("runtime"));
	fs::create_directory(P("nodes"));
	ScopedVariable runtime("XDG_RUNTIME_DIR", P("runtime").c_str());
	for (sys::Call call : {sys::Call::FGetXattr, sys::Call::FSetXattr, sys::Call::FRemoveXattr})
		sys::InjectFault(call, EOPNOTSUPP, 0, sys::kEveryCall);
	// Enough nodes to pass the limit at least once. Were kKeptNodes 100, 210 nodes would be
	// written, between 100 and 200 node files might be left, node 0 would have to be gone and
	// nodes 110 to 209 still have their type.
	const size_t count = 2 * AttributeStore::kKeptNodes + 10;
	for (size_t i = 0; i < count; i++) {
		write_text(fDir / "nodes" / std::to_string(i), "content");
		BNode node(P("nodes/" + std::to_string(i)).c_str());
		ASSERT_EQ(node.WriteAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, "image/png", 10), 10);
	}
	// Counts the names with a hyphen, which the node files have. The volume's index and the lock
	// have none and stay out of the count.
	size_t nodeFiles = 0;
	for (const auto& entry : fs::directory_iterator(P("runtime/attributes")))
		nodeFiles += entry.path().filename().string().find('-') != std::string::npos;
	EXPECT_LE(nodeFiles, 2 * AttributeStore::kKeptNodes);
	EXPECT_GE(nodeFiles, AttributeStore::kKeptNodes);
	attr_info info;
	EXPECT_EQ(BNode(P("nodes/0").c_str()).GetAttrInfo("BEOS:TYPE", &info), B_ENTRY_NOT_FOUND);
	for (size_t i = count - AttributeStore::kKeptNodes; i < count; i++) {
		ASSERT_EQ(BNode(P("nodes/" + std::to_string(i)).c_str()).GetAttrInfo("BEOS:TYPE", &info),
			B_OK) << i;
	}
}

// An entry holds on to the directory itself and not to its path: after the move it still finds the
// file, reports the new path and can rename there. A ref can't, as StaleRefFails shows.
TEST_F(Storage, EntryOutlivesRenamedDirectory)
{
	write_text(fDir / "sub/inner", "x");
	BEntry entry(P("sub/inner").c_str());
	fs::rename(fDir / "sub", fDir / "moved");
	EXPECT_TRUE(entry.Exists());
	BPath path(&entry);
	EXPECT_STREQ(path.Path(), P("moved/inner").c_str());
	EXPECT_EQ(entry.Rename("inner2"), B_OK);
	EXPECT_TRUE(fs::exists(fDir / "moved/inner2"));
}

TEST_F(Storage, StaleRefFails)
{
	write_text(fDir / "sub/inner", "x");
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(P("sub/inner").c_str(), &ref), B_OK);
	// The ref's directory path now leads nowhere. The old folder still exists under another name,
	// so its inode number remains in use and the new "sub" made below must get a different one.
	fs::rename(fDir / "sub", fDir / "moved");
	EXPECT_EQ(BFile(&ref, B_READ_ONLY).InitCheck(), B_ENTRY_NOT_FOUND);
	// Another directory in its place, holding a file of the same name.
	fs::create_directory(fDir / "sub");
	write_text(fDir / "sub/inner", "impostor");
	EXPECT_EQ(BFile(&ref, B_READ_ONLY).InitCheck(), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(BNode(&ref).InitCheck(), B_ENTRY_NOT_FOUND);
	// Through a plain path these would all find the impostor. The directory's identity is checked
	// even for BEntry, which accepts a missing leaf, and for BPath, which merely builds a string.
	EXPECT_EQ(BEntry(&ref).InitCheck(), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(BPath(&ref).Path(), nullptr);
}

// What the message kit carries across processes is enough to find the file.
TEST_F(Storage, RefRebuiltFromItsFields)
{
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(P("file").c_str(), &ref), B_OK);
	// Device, directory number and name alone don't say where the directory is, so its path has to
	// be set as well before the ref can be opened.
	entry_ref copy(ref.device, ref.directory, ref.name);
	ASSERT_EQ(copy.set_directory_path(ref.directory_path()), B_OK);
	EXPECT_TRUE(copy == ref);
	BFile file(&copy, B_READ_ONLY);
	ASSERT_EQ(file.InitCheck(), B_OK);
	// The 7 bytes of content leave zeros after them, which end the string compared below.
	char buffer[16] = {};
	EXPECT_EQ(file.Read(buffer, sizeof(buffer)), 7);
	EXPECT_STREQ(buffer, "content");
}

// With traverse set the entry stands for the link's target and takes its name. A link to nothing
// then fails at once, whereas without traverse the link itself is a valid entry.
TEST_F(Storage, TraverseFollowsALinkLeaf)
{
	BEntry plain(P("link").c_str(), false);
	EXPECT_STREQ(plain.Name(), "link");
	BEntry followed(P("link").c_str(), true);
	ASSERT_EQ(followed.InitCheck(), B_OK);
	EXPECT_STREQ(followed.Name(), "file");
	fs::create_symlink("nowhere", fDir / "dangling");
	EXPECT_EQ(BEntry(P("dangling").c_str(), true).InitCheck(), B_ENTRY_NOT_FOUND);
}

TEST_F(Storage, FileOnRefToLinkFollowsNothing)
{
	fs::create_symlink("created", fDir / "dangling");
	for (const char* leaf : {"link", "dangling"}) {
		entry_ref ref;
		ASSERT_EQ(get_ref_for_path(P(leaf).c_str(), &ref), B_OK);
		// The last mode would erase the target of "link" and create that of "dangling" if the open
		// followed them. The checks after the loops show that neither happened.
		for (uint32 mode : {B_READ_ONLY, B_READ_WRITE, B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE}) {
			SCOPED_TRACE(std::string(leaf) + " " + std::to_string(mode));
			EXPECT_EQ(BFile(&ref, mode).InitCheck(), B_LINK_LIMIT);
		}
	}
	EXPECT_EQ(read_text(fDir / "file"), "content");
	EXPECT_FALSE(fs::exists(fDir / "created"));
	// A path is opened as the C library would, through the link.
	EXPECT_EQ(BFile(P("link").c_str(), B_READ_ONLY).InitCheck(), B_OK);
}

TEST_F(Storage, OpenModes)
{
	write_text(fDir / "existing", "old");
	// The last field is the file's content after an attempt to write one "x". From "old" that
	// gives "xld" when writing at the start, "x" after erasing, "oldx" at the end, and "old" when
	// the file is read-only. It is null where the open fails.
	struct Case {
		const char* leaf;
		uint32 mode;
		status_t status;
		bool readable;
		bool writable;
		const char* afterWritingX;
	};
	const Case cases[] = {
		{"existing", B_READ_ONLY, B_OK, true, false, "old"},
		{"existing", B_READ_WRITE, B_OK, true, true, "xld"},
		{"existing", B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE, B_OK, false, true, "x"},
		{"new", B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE, B_OK, false, true, "x"},
		{"existing", B_WRITE_ONLY | B_OPEN_AT_END, B_OK, false, true, "oldx"},
		{"existing", B_WRITE_ONLY | B_CREATE_FILE | B_FAIL_IF_EXISTS, B_FILE_EXISTS, false, false, nullptr},
		{"new", B_READ_ONLY, B_ENTRY_NOT_FOUND, false, false, nullptr},
		{"new", B_READ_WRITE, B_ENTRY_NOT_FOUND, false, false, nullptr},
		{"sub", B_READ_ONLY, B_IS_A_DIRECTORY, false, false, nullptr},
		{"sub", B_READ_WRITE, B_IS_A_DIRECTORY, false, false, nullptr},
		{"sub", B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE, B_IS_A_DIRECTORY, false, false, nullptr},
		{"existing", 0x3, B_BAD_VALUE, false, false, nullptr},
	};
	for (bool byRef : {false, true}) {
		for (const Case& c : cases) {
			SCOPED_TRACE(std::string(c.leaf) + " mode " + std::to_string(c.mode)
				+ (byRef ? " by ref" : " by path"));
			// Earlier cases change "existing" and create "new", so both are reset here. Otherwise
			// the outcome would depend on the order of the table.
			write_text(fDir / "existing", "old");
			fs::remove(fDir / "new");
			BFile file;
			entry_ref ref;
			ASSERT_EQ(get_ref_for_path(P(c.leaf).c_str(), &ref), B_OK);
			status_t status = byRef ? file.SetTo(&ref, c.mode) : file.SetTo(P(c.leaf).c_str(), c.mode);
			ASSERT_EQ(status, c.status);
			if (status != B_OK) {
				// A file that didn't open reports an error even for a read of no bytes, rather
				// than 0, which would look like the end of a file.
				EXPECT_LT(file.Read(nullptr, 0), 0);
				continue;
			}
			EXPECT_EQ(file.IsReadable(), c.readable);
			EXPECT_EQ(file.IsWritable(), c.writable);
			ssize_t written = file.Write("x", 1);
			if (c.writable)
				EXPECT_EQ(written, 1);
			else
				EXPECT_LT(written, 0);
			// Closes the file before its content is read back by name.
			file.Unset();
			EXPECT_EQ(read_text(fDir / c.leaf), c.afterWritingX);
		}
	}
	ASSERT_EQ(BFile(P("created").c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE).InitCheck(),
		B_OK);
	struct stat status;
	ASSERT_EQ(stat(P("created").c_str(), &status), 0);
	// The mask can be read just by setting it, so it is set to 0 and put straight back. New files
	// ask for 0644: a mask of 022 leaves that as it is, one of 077 makes it 0600.
	mode_t mask = umask(0);
	umask(mask);
	EXPECT_EQ(status.st_mode & 0777, 0644 & ~mask);
}

TEST_F(Storage, ReadAndWriteReportBytesOrStatus)
{
	BFile file(P("file").c_str(), B_READ_ONLY);
	char buffer[4];
	EXPECT_EQ(file.Read(buffer, sizeof(buffer)), 4);
	EXPECT_EQ(file.Write("x", 1), status_from_errno(EBADF));
	off_t size = 0;
	ASSERT_EQ(file.GetSize(&size), B_OK);
	EXPECT_EQ(size, 7);
	// The failed read must not move the position: of the 7 bytes 4 were read before it, so the
	// next read gives the other 3 and the one after that 0, the end of the file.
	sys::InjectFault(sys::Call::Read, EIO);
	EXPECT_EQ(file.Read(buffer, sizeof(buffer)), B_IO_ERROR);
	EXPECT_EQ(file.Read(buffer, sizeof(buffer)), 3);
	EXPECT_EQ(file.Read(buffer, sizeof(buffer)), 0);
	EXPECT_EQ(BFile().Read(buffer, 1), B_NO_INIT);
}

TEST_F(Storage, NodeOpensDirectoriesForTheirAttributes)
{
	BNode node(P("sub").c_str());
	ASSERT_EQ(node.InitCheck(), B_OK);
	// The length 3 counts the terminating null, which is stored with the text like any other byte.
	EXPECT_EQ(node.WriteAttr("note", B_STRING_TYPE, 0, "hi", 3), 3);
	EXPECT_EQ(getfattr_value(fDir / "sub", "user.note"), std::string("hi", 3));
}

TEST_F(Storage, AttributeRoundTrip)
{
	// An array, so that sizeof counts the terminating null: 10 bytes for the 9 characters.
	static const char kType[] = "image/png";
	struct Case {
		const char* name;
		type_code type;
		std::string value;
	};
	// BEOS:TYPE is written twice on the same node, so the second case also shows that a new type,
	// here 0, takes the place of the one stored before. The binary value has a null byte first,
	// which would cut it short if it were handled as a string.
	const Case cases[] = {
		{"BEOS:TYPE", B_MIME_STRING_TYPE, std::string(kType, sizeof(kType))},
		{"BEOS:TYPE", 0, std::string(kType, sizeof(kType))},  // what the engine writes
		{"empty", B_STRING_TYPE, ""},
		{"binary", B_RAW_TYPE, std::string("\0\1\2\xff", 4)},
	};
	BNode node(P("file").c_str());
	ASSERT_EQ(node.InitCheck(), B_OK);
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		ASSERT_EQ(node.WriteAttr(c.name, c.type, 0, c.value.data(), c.value.size()),
			static_cast<ssize_t>(c.value.size()));
		attr_info info;
		ASSERT_EQ(node.GetAttrInfo(c.name, &info), B_OK);
		EXPECT_EQ(info.type, c.type);
		EXPECT_EQ(info.size, static_cast<off_t>(c.value.size()));
		// Eight bytes longer than the value and filled with a marker, so that a read running past
		// the value's end would show.
		std::string back(c.value.size() + 8, '#');
		ASSERT_EQ(node.ReadAttr(c.name, info.type, 0, back.data(), back.size()),
			static_cast<ssize_t>(c.value.size()));
		EXPECT_EQ(back.substr(0, c.value.size()), c.value);
		// Nothing beyond the value is touched.
		EXPECT_EQ(back.substr(c.value.size()), std::string(8, '#'));
		std::string key = std::string("user.") + c.name;
		EXPECT_EQ(getfattr_value(fDir / "file", key.c_str()), c.value);
	}
}

TEST_F(Storage, ReadAttrPartially)
{
	BNode node(P("file").c_str());
	ASSERT_EQ(node.WriteAttr("a", B_STRING_TYPE, 0, "abcdef", 6), 6);
	struct Case {
		off_t offset;
		size_t length;
		ssize_t result;
		const char* bytes;
	};
	// Reads are cut to what is there: from offset 2 of the 6 bytes, a request for 10 gives the 4
	// left. An offset at or past the end gives 0 bytes and no error, while a negative one is
	// refused.
	const Case cases[] = {
		{0, 3, 3, "abc"},
		{2, 10, 4, "cdef"},
		{5, 1, 1, "f"},
		{6, 4, 0, ""},
		{100, 4, 0, ""},
		{0, 0, 0, ""},
		{-1, 4, B_BAD_VALUE, ""},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.offset);
		char buffer[16] = {};
		ASSERT_EQ(node.ReadAttr("a", B_STRING_TYPE, c.offset, buffer, c.length), c.result);
		EXPECT_STREQ(buffer, c.bytes);
	}
	// A value is written whole from offset 0. A write at another offset is refused and leaves the
	// old value as it was.
	EXPECT_EQ(node.WriteAttr("a", B_STRING_TYPE, 1, "x", 1), B_BAD_VALUE);
	EXPECT_EQ(getfattr_value(fDir / "file", "user.a"), "abcdef");
}

// Raw bytes keep no type key; one left from a typed value goes with them.
TEST_F(Storage, RawValuesKeepNoTypeKey)
{
	BNode node(P("file").c_str());
	ASSERT_EQ(node.WriteAttr("record", B_STRING_TYPE, 0, "a", 2), 2);
	// The type is kept beside the value in a second extended attribute, named after the first with
	// "#type" added.
	ASSERT_TRUE(has_xattr(fDir / "file", "user.record#type"));
	ASSERT_EQ(node.WriteAttr("record", B_RAW_TYPE, 0, "b", 2), 2);
	EXPECT_FALSE(has_xattr(fDir / "file", "user.record#type"));
	attr_info info;
	ASSERT_EQ(node.GetAttrInfo("record", &info), B_OK);
	EXPECT_EQ(info.type, B_RAW_TYPE);
	EXPECT_EQ(getfattr_value(fDir / "file", "user.record"), std::string("b\0", 2));
}

TEST_F(Storage, ForeignAttributeIsRaw)
{
	// Set without the kit, this attribute has no type key, and the kit then reports it as raw. Its
	// 8 bytes are the bare text with no null at the end, so a reader can't count on one.
	ASSERT_EQ(setxattr(P("file").c_str(), "user.BEOS:TYPE", "text/x-c", 8, 0), 0);
	BNode node(P("file").c_str());
	attr_info info;
	ASSERT_EQ(node.GetAttrInfo("BEOS:TYPE", &info), B_OK);
	EXPECT_EQ(info.type, B_RAW_TYPE);
	EXPECT_EQ(info.size, 8);
}

TEST_F(Storage, RemoveAttr)
{
	BNode node(P("file").c_str());
	ASSERT_EQ(node.WriteAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, "a/b", 4), 4);
	ASSERT_TRUE(has_xattr(fDir / "file", "user.BEOS:TYPE#type"));
	// Removal takes the value and its type key together. A type key left behind would give its
	// type to a raw value later written under that name by another program.
	EXPECT_EQ(node.RemoveAttr("BEOS:TYPE"), B_OK);
	EXPECT_FALSE(has_xattr(fDir / "file", "user.BEOS:TYPE"));
	EXPECT_FALSE(has_xattr(fDir / "file", "user.BEOS:TYPE#type"));
	EXPECT_EQ(node.RemoveAttr("BEOS:TYPE"), B_ENTRY_NOT_FOUND);
	attr_info info;
	EXPECT_EQ(node.GetAttrInfo("BEOS:TYPE", &info), B_ENTRY_NOT_FOUND);
	char buffer[4];
	EXPECT_EQ(node.ReadAttr("BEOS:TYPE", 0, 0, buffer, sizeof(buffer)), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(BNode().RemoveAttr("BEOS:TYPE"), B_NO_INIT);
	EXPECT_EQ(node.RemoveAttr(""), B_BAD_VALUE);
}

TEST_F(Storage, InjectedFaultsGiveTheirStatus)
{
	BNode node(P("file").c_str());
	ASSERT_EQ(node.WriteAttr("t", B_STRING_TYPE, 0, "v", 1), 1);
	attr_info info;

	// A removal that fails must leave the attribute whole, with its type as well as its value.
	sys::InjectFault(sys::Call::FRemoveXattr, EIO);
	EXPECT_EQ(node.RemoveAttr("t"), B_IO_ERROR);
	EXPECT_EQ(node.GetAttrInfo("t", &info), B_OK);
	EXPECT_EQ(info.type, B_STRING_TYPE);

	sys::InjectFault(sys::Call::FSetXattr, ENOSPC);
	EXPECT_EQ(node.WriteAttr("t", B_RAW_TYPE, 0, "w", 1), B_DEVICE_FULL);

	// The second read, that of the type, fails.
	sys::InjectFault(sys::Call::FGetXattr, EACCES, 1);
	EXPECT_EQ(node.GetAttrInfo("t", &info), B_PERMISSION_DENIED);
	EXPECT_EQ(node.GetAttrInfo("t", &info), B_OK);

	BEntry entry(P("file").c_str());
	// Unlike EINVAL, this error doesn't lead to the fallback rename: it is reported and the entry
	// keeps its name.
	sys::InjectFault(sys::Call::RenameAt2, EROFS);
	EXPECT_EQ(entry.Rename("other"), B_NOT_ALLOWED);
	EXPECT_STREQ(entry.Name(), "file");
	EXPECT_TRUE(fs::exists(fDir / "file"));

	// GetRef succeeds while this fault is armed and doesn't use it up, so it is the opening by
	// BFile that fails.
	sys::InjectFault(sys::Call::OpenAt, EMFILE);
	entry_ref ref;
	ASSERT_EQ(entry.GetRef(&ref), B_OK);
	EXPECT_EQ(BFile(&ref, B_READ_ONLY).InitCheck(), status_from_errno(EMFILE));
	sys::ClearFaults();
	EXPECT_EQ(BFile(&ref, B_READ_ONLY).InitCheck(), B_OK);
}

TEST_F(Storage, FaultsFromTheEnvironment)
{
	// The faults are read from the environment of a separate program. The ":1" lets one renameat2
	// call pass before the fault strikes, as the third argument of InjectFault does.
	testing_files::ProgramRun probe = testing_files::RunProgram({FAULT_PROBE_PATH, P("file")},
		{"TAILWRIGHT_FAULTS=fremovexattr=EACCES,renameat2=EROFS:1"}, 30);
	// The first removal and the second rename fail.
	auto hex = [](status_t status) {
		char text[16];
		// "%#x" prints zero without a prefix, so B_OK appears as "0". The errors are negative and
		// are cast to unsigned for the hexadecimal form.
		snprintf(text, sizeof(text), "%#x\n", static_cast<unsigned>(status));
		return std::string(text);
	};
	EXPECT_EQ(probe.out, hex(B_PERMISSION_DENIED) + hex(B_OK) + hex(B_OK) + hex(B_NOT_ALLOWED))
		<< probe.err;
	EXPECT_EQ(probe.exitStatus, 0);
}

TEST_F(Storage, KeepLastFilesKeepsTheLastByNameOfTheirSuffix)
{
	fs::create_directory(P("reports"));
	for (const char* leaf : {"3.txt", "1.txt", "4.txt", "2.txt", "0.log", ".txt"})
		write_text(fDir / "reports" / leaf, leaf);
	// Were this folder counted among the files, it would be the last by name, and 3.txt would be
	// removed to keep 4.txt and 5.txt.
	fs::create_directory(P("reports/5.txt"));
	EXPECT_EQ(keep_last_files(P("reports").c_str(), ".txt", 2), B_OK);
	std::vector<std::string> left;
	for (const auto& entry : fs::directory_iterator(P("reports")))
		left.push_back(entry.path().filename());
	std::sort(left.begin(), left.end());
	// A folder is none of its files; a name that is all suffix is no file of it.
	EXPECT_EQ(left, (std::vector<std::string>{".txt", "0.log", "3.txt", "4.txt", "5.txt"}));
	EXPECT_EQ(keep_last_files(P("none").c_str(), ".txt", 2), B_ENTRY_NOT_FOUND);
}

TEST_F(Storage, PathFromDirectoryAndLeaf)
{
	struct Case {
		std::string directory;
		const char* leaf;
		bool normalize;
		status_t status;
		std::string path;
	};
	// Doubled slashes, dots and a trailing slash are tidied even without normalize, and the
	// directory need not exist. Links are resolved just when normalize is set: sublink/x then
	// becomes sub/x. An absolute leaf is refused rather than joined on or taken in the directory's
	// place.
	const Case cases[] = {
		{P("sub"), "x", false, B_OK, P("sub/x")},
		{"/nowhere//a/./b/", nullptr, false, B_OK, "/nowhere/a/b"},
		{"/nowhere", "a/b", false, B_OK, "/nowhere/a/b"},
		{P("sub/.."), "file", false, B_OK, P("file")},
		{P("sublink"), "x", true, B_OK, P("sub/x")},
		{P("sublink"), "x", false, B_OK, P("sublink/x")},
		{"/", nullptr, false, B_OK, "/"},
		{"/nowhere", "/abs", false, B_BAD_VALUE, ""},
		{"", nullptr, false, B_BAD_VALUE, ""},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.directory);
		BPath path;
		ASSERT_EQ(path.SetTo(c.directory.c_str(), c.leaf, c.normalize), c.status);
		if (c.status == B_OK)
			EXPECT_STREQ(path.Path(), c.path.c_str());
		else
			EXPECT_EQ(path.Path(), nullptr);
	}
}

TEST_F(Storage, PathParts)
{
	BPath path(P("sub").c_str(), "x");
	EXPECT_STREQ(path.Leaf(), "x");
	BPath parent;
	ASSERT_EQ(path.GetParent(&parent), B_OK);
	EXPECT_STREQ(parent.Path(), P("sub").c_str());
	ASSERT_EQ(parent.Append("y/z"), B_OK);
	EXPECT_STREQ(parent.Path(), P("sub/y/z").c_str());
	BPath root("/");
	// The root has an empty leaf, while a path that was never set has a null one, as checked
	// below.
	EXPECT_STREQ(root.Leaf(), "");
	EXPECT_EQ(root.GetParent(&parent), B_ENTRY_NOT_FOUND);
	ASSERT_EQ(BPath("/tmp").GetParent(&parent), B_OK);
	EXPECT_STREQ(parent.Path(), "/");

	BPath unset;
	EXPECT_EQ(unset.Path(), nullptr);
	EXPECT_EQ(unset.Leaf(), nullptr);
	BEntry none;
	EXPECT_EQ(unset.SetTo(&none), B_NO_INIT);
	EXPECT_EQ(unset.Path(), nullptr);
	BEntry entry(P("file").c_str());
	ASSERT_EQ(entry.GetPath(&unset), B_OK);
	EXPECT_STREQ(unset.Path(), P("file").c_str());
}

TEST_F(Storage, FindSettingsDirectory)
{
	// The table keeps plain pointers into these two strings, so they must be named variables that
	// live as long as it does.
	std::string config = P("config");
	std::string home = P("home");
	struct Case {
		const char* configHome;
		const char* home;
		std::string expected;
	};
	// An XDG_CONFIG_HOME that is unset, empty or relative is passed over in favour of .config
	// under HOME. A relative one would otherwise depend on the working directory.
	const Case cases[] = {
		{config.c_str(), home.c_str(), config},
		{nullptr, home.c_str(), home + "/.config"},
		{"", home.c_str(), home + "/.config"},
		{"relative/config", home.c_str(), home + "/.config"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.configHome != nullptr ? c.configHome : "(unset)");
		ScopedVariable configHome("XDG_CONFIG_HOME", c.configHome);
		ScopedVariable homeVariable("HOME", c.home);
		BPath path;
		ASSERT_EQ(find_directory(B_COMMON_SETTINGS_DIRECTORY, &path), B_OK);
		EXPECT_STREQ(path.Path(), c.expected.c_str());
		// Nothing in the test makes these directories, so finding one here shows that
		// find_directory did.
		EXPECT_TRUE(fs::is_directory(c.expected));
	}
	// Without HOME, the account's home directory.
	ScopedVariable configHome("XDG_CONFIG_HOME", nullptr);
	ScopedVariable homeVariable("HOME", nullptr);
	BPath path;
	ASSERT_EQ(find_directory(B_COMMON_SETTINGS_DIRECTORY, &path), B_OK);
	EXPECT_EQ(std::string(path.Path()), std::string(getpwuid(getuid())->pw_dir) + "/.config");
	// HOME is still unset, so the account has to be looked up, and a failed lookup is reported as
	// it is.
	sys::InjectFault(sys::Call::GetPwUidR, ENOMEM);
	EXPECT_EQ(find_directory(B_COMMON_SETTINGS_DIRECTORY, &path), B_NO_MEMORY);
	EXPECT_EQ(find_directory(static_cast<directory_which>(1), &path), B_BAD_VALUE);
}

// A fresh account has no ~/.config: the directory is made on first use,
// asked for or not, so that the settings can be written.
TEST_F(Storage, FindSettingsDirectoryMakesWhatIsMissing)
{
	for (bool createIt : {false, true}) {
		SCOPED_TRACE(createIt);
		// A different parent for each round, so that the second can't find what the first made.
		// Neither the parent nor config exists, so both levels have to be created.
		std::string config = P(createIt ? "asked/config" : "deep/config");
		ScopedVariable configHome("XDG_CONFIG_HOME", config.c_str());
		BPath path;
		ASSERT_EQ(find_directory(B_COMMON_SETTINGS_DIRECTORY, &path, createIt), B_OK);
		EXPECT_STREQ(path.Path(), config.c_str());
		struct stat status;
		ASSERT_EQ(stat(config.c_str(), &status), 0);
		EXPECT_TRUE(S_ISDIR(status.st_mode));
		EXPECT_EQ(status.st_mode & 0777, 0700);
	}
	// A regular file where the directory should be is reported as such and not replaced.
	ScopedVariable onFile("XDG_CONFIG_HOME", P("file").c_str());
	BPath path;
	EXPECT_EQ(find_directory(B_COMMON_SETTINGS_DIRECTORY, &path), B_NOT_A_DIRECTORY);
}
