// BMessage: a command code and named, typed fields of one or more values.
//
// Values of a field keep their order; removing the first one takes constant
// time on average, so a job that consumes its "refs" from the front stays
// linear.
// Flatten writes our own format (magic "TwMs", version 1, little-endian);
// Unflatten of any bytes gives an error or a well-formed message.
//
// Threading: a message is a value. Calls that change it need it to
// themselves; const calls may run on several threads at once, FindData
// included: the flattened refs it hands out are kept under a lock of the
// message's own, and stay valid until the message changes. Messages cross
// threads as copies, which is what a looper's PostMessage() queues.
#pragma once

#include <Point.h>
#include <PlainArray.h>
#include <Rect.h>
#include <String.h>

#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class BDataIO;
struct entry_ref;

class BMessage {
public:
	BMessage();
	BMessage(uint32 what);
	BMessage(const BMessage& other);
	BMessage& operator=(const BMessage& other);
	virtual ~BMessage();

	uint32 what;

	// A message holds at most 4096 names; a value under one more gives
	// B_NO_MEMORY. Messages nest at most 64 deep.
	status_t AddData(const char* name, type_code type, const void* data, ssize_t numBytes);
	status_t AddBool(const char* name, bool value);
	status_t AddInt8(const char* name, int8 value);
	status_t AddInt32(const char* name, int32 value);
	status_t AddInt64(const char* name, int64 value);
	status_t AddString(const char* name, const char* string);
	status_t AddString(const char* name, const BString& string);
	status_t AddRef(const char* name, const entry_ref* ref);
	status_t AddPoint(const char* name, BPoint point);
	status_t AddRect(const char* name, BRect rect);
	status_t AddMessage(const char* name, const BMessage* message);

	// A find without an index reads index 0.
	status_t FindData(const char* name, type_code type, int32 index, const void** data,
		ssize_t* numBytes) const;
	status_t FindBool(const char* name, bool* value) const;
	status_t FindBool(const char* name, int32 index, bool* value) const;
	status_t FindInt8(const char* name, int8* value) const;
	status_t FindInt8(const char* name, int32 index, int8* value) const;
	status_t FindInt32(const char* name, int32* value) const;
	status_t FindInt32(const char* name, int32 index, int32* value) const;
	status_t FindInt64(const char* name, int64* value) const;
	status_t FindInt64(const char* name, int32 index, int64* value) const;
	status_t FindString(const char* name, const char** string) const;
	status_t FindString(const char* name, int32 index, const char** string) const;
	status_t FindString(const char* name, BString* string) const;
	status_t FindString(const char* name, int32 index, BString* string) const;
	status_t FindRef(const char* name, entry_ref* ref) const;
	status_t FindRef(const char* name, int32 index, entry_ref* ref) const;
	status_t FindPoint(const char* name, BPoint* point) const;
	status_t FindPoint(const char* name, int32 index, BPoint* point) const;
	status_t FindRect(const char* name, BRect* rect) const;
	status_t FindRect(const char* name, int32 index, BRect* rect) const;
	status_t FindMessage(const char* name, BMessage* message) const;
	status_t FindMessage(const char* name, int32 index, BMessage* message) const;

	// Later values move down one index; removing the last value removes the field.
	// B_NO_MEMORY, with the message unchanged, when a value from the middle
	// cannot be taken out for want of memory.
	status_t RemoveData(const char* name, int32 index = 0);
	status_t RemoveName(const char* name);
	status_t MakeEmpty();

	status_t GetInfo(const char* name, type_code* type, int32* count = nullptr) const;
	int32 CountNames(type_code type) const;  // B_ANY_TYPE counts every field
	bool IsEmpty() const { return fFields.empty(); }
	bool HasRef(const char* name, int32 index = 0) const;

	ssize_t FlattenedSize() const;
	status_t Flatten(BDataIO* stream, ssize_t* size = nullptr) const;
	// Replaces the whole message; on failure it is left as it was. Bytes
	// after the message are not read.
	status_t Unflatten(BDataIO* stream);
	status_t Unflatten(const void* buffer, size_t size);

private:
	// Byte strings back to back in one buffer, each found by its offset.
	class ByteList {
	public:
		size_t Count() const { return fStarts.Size(); }
		std::string_view At(size_t index) const;
		bool Append(std::string_view bytes);  // false past what offsets reach, or memory
		void RemoveLast();
		void RemoveFirst(size_t count);

	private:
		PlainArray<char> fBytes;
		PlainArray<uint32> fStarts;
	};

	// The values of a field; removing the first only moves past it. A ref is
	// kept as its leaf name alone: the refs in one directory one after the
	// other share a run, whose directory (device, inode, path) is kept once.
	// Its flattened bytes are put together again where they are wanted.
	class ValueList {
	public:
		explicit ValueList(bool refs) : fRefs(refs) {}

		size_t Count() const { return fValues.Count() - fFirst; }
		// Takes checked flattened bytes; B_NO_MEMORY past what offsets reach.
		status_t Append(const char* data, size_t size);
		std::string_view Bytes(size_t index) const;  // of a value that is no ref
		status_t GetRef(size_t index, entry_ref* ref) const;
		size_t FlattenedSize(size_t index) const;
		void AppendFlattened(size_t index, std::string* bytes) const;
		bool IsRefs() const { return fRefs; }
		status_t Remove(size_t index);  // B_NO_MEMORY leaves it as it was

	private:
		std::string_view _DirectoryOf(size_t index) const;
		void _DropRemoved();
		status_t _Rebuild(size_t skipped);

		ByteList fValues;  // from fFirst on
		size_t fFirst = 0;
		bool fRefs;
		// Of refs, for each run: the 16 bytes of numbers, the path and its NUL,
		// and the slot in fValues where the run begins.
		ByteList fDirectories;
		std::vector<uint32> fRunStarts;
	};

	struct Field {
		std::string name;
		type_code type;
		ValueList values;
	};

	// The flattened refs FindData handed out, kept until the message changes.
	struct RefBytes {
		RefBytes() = default;
		RefBytes(const RefBytes&) {}
		RefBytes& operator=(const RefBytes&);
		std::string_view Keep(std::string bytes);
		void Clear();

		std::mutex lock;
		std::list<std::string> kept;  // nothing moves, and empty it allocates nothing
	};

	Field* _FindField(const char* name);
	const Field* _FindField(const char* name) const;
	status_t _AddValue(const char* name, type_code type, std::string value);
	status_t _FindValue(const char* name, type_code type, int32 index,
		const Field** field) const;
	status_t _FindBytes(const char* name, type_code type, int32 index,
		std::string_view* value) const;
	template<typename T> status_t _FindFixed(const char* name, type_code type, int32 index,
		T* value) const;
	status_t _FlattenTo(std::string* bytes) const;

	// `depth` counts the messages around the one being read; fields is null
	// when the bytes are only checked.
	static status_t _ParseBody(const char* body, size_t size, int depth,
		std::vector<Field>* fields);
	static status_t _CheckValue(type_code type, const char* data, size_t size, int depth);

	mutable RefBytes fRefBytes;
	std::vector<Field> fFields;
};
