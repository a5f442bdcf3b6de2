// BMessage keeps the values of a field as the bytes they are flattened to,
// back to back in one buffer, so flattening is a copy and a find decodes one
// value. Refs alone are kept shorter, their directories shared, and put
// together again on the way out.
//
// The flattened form; every integer is little-endian:
//
//   header, 16 bytes
//      0  "TwMs"             magic
//      4  uint32 version     1
//      8  uint32 what
//     12  uint32 body size   the bytes that follow, at most 64 MiB
//   body: the fields in the order they were first added, at most 4096, each
//     uint32 type code, uint32 name length, the name (no NUL in it),
//     uint32 value count (at least 1), then for each value
//     uint32 size and that many bytes
//
// Values: bool and int8 take 1 byte, int16 2, int32 and float 4, int64 8;
// a point is two floats (x, y) and a rect four (left, top, right, bottom),
// each float as its IEEE 754 bits. A string is its bytes and one NUL, at the
// end. An entry_ref is int64 device, int64 directory, then the leaf name and
// the directory path, each ending in a NUL; an empty path stands for none.
// A nested message is its whole flattened form. Other types are raw bytes.
//
// Unflatten never reads more than the header announces and checks every
// length against the bytes that really came. Each value is checked as Add
// checks it, so whatever unflattens also flattens and unflattens again.
#include <Message.h>

#include <ByteReader.h>
#include <DataIO.h>
#include <Entry.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>
#include <unordered_set>

static constexpr char kMagic[4] = {'T', 'w', 'M', 's'};
static constexpr uint32 kVersion = 1;
static constexpr size_t kHeaderSize = 16;
static constexpr size_t kMaxBodySize = 64 * 1024 * 1024;
// Deeper messages are refused, so that reading one cannot exhaust the stack.
static constexpr int kMaxNesting = 64;
// Each field costs far more memory than its bytes; the bound keeps what a
// hostile message can make us allocate to a small multiple of its size.
static constexpr size_t kMaxFields = 4096;
static constexpr size_t kRefNumbersSize = 16;

static std::string le_bytes(uint64 value, int count)
{
	std::string bytes;
	append_little_endian(&bytes, value, count);
	return bytes;
}

static std::string float_bytes(float value)
{
	return le_bytes(std::bit_cast<uint32>(value), 4);
}

static float get_float(const char* bytes)
{
	return std::bit_cast<float>(static_cast<uint32>(read_little_endian(bytes, 4)));
}

// Values whose size is fixed are decoded without further checks: every
// stored value had its size checked when it was added or read.
static void decode(const char* bytes, bool* value)
{
	*value = bytes[0] != 0;
}

static void decode(const char* bytes, int8* value)
{
	*value = static_cast<int8>(bytes[0]);
}

static void decode(const char* bytes, int32* value)
{
	*value = static_cast<int32>(read_little_endian(bytes, 4));
}

static void decode(const char* bytes, int64* value)
{
	*value = static_cast<int64>(read_little_endian(bytes, 8));
}

static void decode(const char* bytes, BPoint* point)
{
	point->Set(get_float(bytes), get_float(bytes + 4));
}

static void decode(const char* bytes, BRect* rect)
{
	*rect = BRect(get_float(bytes), get_float(bytes + 4), get_float(bytes + 8),
		get_float(bytes + 12));
}

// The size of a value of the type, or 0 when it is not fixed.
static size_t fixed_size(type_code type)
{
	switch (type) {
		case B_BOOL_TYPE:
		case B_INT8_TYPE: return 1;
		case B_INT16_TYPE: return 2;
		case B_INT32_TYPE:
		case B_FLOAT_TYPE: return 4;
		case B_INT64_TYPE:
		case B_POINT_TYPE: return 8;
		case B_RECT_TYPE: return 16;
		default: return 0;
	}
}

static bool is_c_string(const char* data, size_t size)
{
	return size > 0 && memchr(data, '\0', size) == data + size - 1;
}

// The texts of a flattened entry_ref, after its numbers.
struct RefParts {
	const char* name;
	const char* path;
};

// Splits a flattened entry_ref; the texts point into its bytes.
static bool split_ref(const char* data, size_t size, RefParts* parts)
{
	if (size < kRefNumbersSize)
		return false;
	const char* name = data + kRefNumbersSize;
	size_t textSize = size - kRefNumbersSize;
	const char* nameEnd = static_cast<const char*>(memchr(name, '\0', textSize));
	if (nameEnd == nullptr || nameEnd == name)
		return false;
	const char* path = nameEnd + 1;
	if (!is_c_string(path, data + size - path))
		return false;
	parts->name = name;
	parts->path = path;
	return true;
}

static status_t read_header(const char* header, uint32* what, uint32* bodySize)
{
	if (memcmp(header, kMagic, sizeof(kMagic)) != 0
		|| read_little_endian(header + 4, 4) != kVersion)
		return B_BAD_VALUE;
	*what = static_cast<uint32>(read_little_endian(header + 8, 4));
	*bodySize = static_cast<uint32>(read_little_endian(header + 12, 4));
	return *bodySize <= kMaxBodySize ? B_OK : B_BAD_VALUE;
}

// Reads the body in steps, so a length that promises more than the stream
// holds costs no more memory than the bytes that really came.
static status_t read_body(BDataIO* stream, size_t size, std::string* body)
{
	constexpr size_t kStep = 64 * 1024;
	while (body->size() < size) {
		size_t done = body->size();
		size_t step = std::min(kStep, size - done);
		body->resize(done + step);
		status_t status = stream->ReadExactly(body->data() + done, step);
		if (status != B_OK)
			return status;
	}
	return B_OK;
}

std::string_view BMessage::ByteList::At(size_t index) const
{
	size_t end = index + 1 < fStarts.Size() ? fStarts[index + 1] : fBytes.Size();
	return std::string_view(fBytes.Data() + fStarts[index], end - fStarts[index]);
}

bool BMessage::ByteList::Append(std::string_view bytes)
{
	if (bytes.size() > UINT32_MAX - fBytes.Size())
		return false;
	size_t start = fBytes.Size();
	if (!fBytes.Append(bytes.data(), bytes.size()))
		return false;
	if (!fStarts.Append(static_cast<uint32>(start))) {
		fBytes.Truncate(start);
		return false;
	}
	return true;
}

void BMessage::ByteList::RemoveFirst(size_t count)
{
	uint32 cut = count < Count() ? fStarts[count] : static_cast<uint32>(fBytes.Size());
	fBytes.EraseFront(cut);
	fStarts.EraseFront(count);
	for (size_t i = 0; i < fStarts.Size(); i++)
		fStarts[i] -= cut;
}

void BMessage::ByteList::RemoveLast()
{
	fBytes.Truncate(fStarts.Last());
	fStarts.Truncate(fStarts.Size() - 1);
}

status_t BMessage::ValueList::Append(const char* data, size_t size)
{
	if (!fRefs)
		return fValues.Append(std::string_view(data, size)) ? B_OK : B_NO_MEMORY;
	RefParts parts;
	if (!split_ref(data, size, &parts))
		return B_BAD_VALUE;
	std::string_view numbers(data, kRefNumbersSize);
	std::string_view path(parts.path, strlen(parts.path) + 1);
	size_t runs = fDirectories.Count();
	std::string_view last = runs > 0 ? fDirectories.At(runs - 1) : std::string_view();
	bool sameRun = runs > 0 && last.substr(0, kRefNumbersSize) == numbers
		&& last.substr(kRefNumbersSize) == path;
	if (!sameRun) {
		std::string directory(numbers);
		directory.append(path);
		if (!fDirectories.Append(directory))
			return B_NO_MEMORY;
		fRunStarts.push_back(static_cast<uint32>(fValues.Count()));
	}
	return fValues.Append(std::string_view(parts.name, strlen(parts.name) + 1))
		? B_OK : B_NO_MEMORY;
}

std::string_view BMessage::ValueList::Bytes(size_t index) const
{
	return fValues.At(fFirst + index);
}

status_t BMessage::ValueList::GetRef(size_t index, entry_ref* ref) const
{
	std::string_view directory = _DirectoryOf(index);
	const char* path = directory.data() + kRefNumbersSize;
	ref->device = static_cast<dev_t>(read_little_endian(directory.data(), 8));
	ref->directory = static_cast<ino_t>(read_little_endian(directory.data() + 8, 8));
	status_t status = ref->set_name(fValues.At(fFirst + index).data());
	if (status == B_OK)
		status = ref->set_directory_path(path[0] != '\0' ? path : nullptr);
	return status;
}

size_t BMessage::ValueList::FlattenedSize(size_t index) const
{
	size_t size = fValues.At(fFirst + index).size();
	return fRefs ? size + _DirectoryOf(index).size() : size;
}

void BMessage::ValueList::AppendFlattened(size_t index, std::string* bytes) const
{
	std::string_view value = fValues.At(fFirst + index);
	if (!fRefs) {
		bytes->append(value);
		return;
	}
	std::string_view directory = _DirectoryOf(index);
	bytes->append(directory.substr(0, kRefNumbersSize));
	bytes->append(value);
	bytes->append(directory.substr(kRefNumbersSize));
}

status_t BMessage::ValueList::Remove(size_t index)
{
	if (index == 0) {
		// The values before the first go once they outnumber what is left:
		// a removal costs constant time on average.
		if (++fFirst > Count())
			_DropRemoved();
	} else if (index == Count() - 1) {
		fValues.RemoveLast();
		if (fRefs && fRunStarts.back() == fValues.Count()) {
			fDirectories.RemoveLast();
			fRunStarts.pop_back();
		}
	} else
		return _Rebuild(index);
	return B_OK;
}

std::string_view BMessage::ValueList::_DirectoryOf(size_t index) const
{
	auto after = std::upper_bound(fRunStarts.begin(), fRunStarts.end(), fFirst + index);
	return fDirectories.At(after - fRunStarts.begin() - 1);
}

// The values before the first go, where they are: a job of many refs never
// holds a second copy of what is left.
void BMessage::ValueList::_DropRemoved()
{
	if (fRefs) {
		// The runs that end before the first go; the first's run starts it.
		size_t run = std::upper_bound(fRunStarts.begin(), fRunStarts.end(), fFirst)
			- fRunStarts.begin() - 1;
		fDirectories.RemoveFirst(run);
		fRunStarts.erase(fRunStarts.begin(), fRunStarts.begin() + run);
		for (uint32& start : fRunStarts)
			start = start > fFirst ? start - static_cast<uint32>(fFirst) : 0;
	}
	fValues.RemoveFirst(fFirst);
	fFirst = 0;
}

// The values but the skipped one, in buffers of their own size; without
// the memory for them the values stay as they were.
status_t BMessage::ValueList::_Rebuild(size_t skipped)
{
	ValueList kept(fRefs);
	std::string value;
	for (size_t i = 0; i < Count(); i++) {
		if (i == skipped)
			continue;
		value.clear();
		AppendFlattened(i, &value);
		status_t status = kept.Append(value.data(), value.size());
		if (status != B_OK)
			return status;
	}
	*this = std::move(kept);
	return B_OK;
}

BMessage::RefBytes& BMessage::RefBytes::operator=(const RefBytes&)
{
	Clear();
	return *this;
}

std::string_view BMessage::RefBytes::Keep(std::string bytes)
{
	std::lock_guard<std::mutex> hold(lock);
	return kept.emplace_back(std::move(bytes));
}

void BMessage::RefBytes::Clear()
{
	std::lock_guard<std::mutex> hold(lock);
	kept.clear();
}

BMessage::BMessage()
	:
	what(0)
{
}

BMessage::BMessage(uint32 what)
	:
	what(what)
{
}

BMessage::BMessage(const BMessage& other) = default;

BMessage& BMessage::operator=(const BMessage& other) = default;

BMessage::~BMessage() = default;

status_t BMessage::AddData(const char* name, type_code type, const void* data,
	ssize_t numBytes)
{
	if (numBytes < 0 || (data == nullptr && numBytes > 0))
		return B_BAD_VALUE;
	std::string value;
	if (numBytes > 0)
		value.assign(static_cast<const char*>(data), numBytes);
	return _AddValue(name, type, std::move(value));
}

status_t BMessage::AddBool(const char* name, bool value)
{
	return _AddValue(name, B_BOOL_TYPE, le_bytes(value ? 1 : 0, 1));
}

status_t BMessage::AddInt8(const char* name, int8 value)
{
	return _AddValue(name, B_INT8_TYPE, le_bytes(static_cast<uint8>(value), 1));
}

status_t BMessage::AddInt32(const char* name, int32 value)
{
	return _AddValue(name, B_INT32_TYPE, le_bytes(static_cast<uint32>(value), 4));
}

status_t BMessage::AddInt64(const char* name, int64 value)
{
	return _AddValue(name, B_INT64_TYPE, le_bytes(static_cast<uint64>(value), 8));
}

status_t BMessage::AddString(const char* name, const char* string)
{
	if (string == nullptr)
		return B_BAD_VALUE;
	return _AddValue(name, B_STRING_TYPE, std::string(string, strlen(string) + 1));
}

status_t BMessage::AddString(const char* name, const BString& string)
{
	return AddString(name, string.String());
}

status_t BMessage::AddRef(const char* name, const entry_ref* ref)
{
	if (ref == nullptr || ref->name == nullptr || ref->name[0] == '\0')
		return B_BAD_VALUE;
	const char* path = ref->directory_path() != nullptr ? ref->directory_path() : "";
	std::string value = le_bytes(static_cast<uint64>(ref->device), 8)
		+ le_bytes(static_cast<uint64>(ref->directory), 8);
	value.append(ref->name, strlen(ref->name) + 1);
	value.append(path, strlen(path) + 1);
	return _AddValue(name, B_REF_TYPE, std::move(value));
}

status_t BMessage::AddPoint(const char* name, BPoint point)
{
	return _AddValue(name, B_POINT_TYPE, float_bytes(point.x) + float_bytes(point.y));
}

status_t BMessage::AddRect(const char* name, BRect rect)
{
	return _AddValue(name, B_RECT_TYPE, float_bytes(rect.left) + float_bytes(rect.top)
		+ float_bytes(rect.right) + float_bytes(rect.bottom));
}

status_t BMessage::AddMessage(const char* name, const BMessage* message)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	std::string value;
	status_t status = message->_FlattenTo(&value);
	if (status != B_OK)
		return status;
	return _AddValue(name, B_MESSAGE_TYPE, std::move(value));
}

status_t BMessage::FindData(const char* name, type_code type, int32 index, const void** data,
	ssize_t* numBytes) const
{
	if (data == nullptr)
		return B_BAD_VALUE;
	const Field* field;
	status_t status = _FindValue(name, type, index, &field);
	if (status != B_OK)
		return status;
	std::string_view value;
	if (field->values.IsRefs()) {
		std::string bytes;
		field->values.AppendFlattened(index, &bytes);
		value = fRefBytes.Keep(std::move(bytes));
	} else
		value = field->values.Bytes(index);
	*data = value.data();
	if (numBytes != nullptr)
		*numBytes = static_cast<ssize_t>(value.size());
	return B_OK;
}

status_t BMessage::FindBool(const char* name, bool* value) const
{
	return FindBool(name, 0, value);
}

status_t BMessage::FindBool(const char* name, int32 index, bool* value) const
{
	return _FindFixed(name, B_BOOL_TYPE, index, value);
}

status_t BMessage::FindInt8(const char* name, int8* value) const
{
	return FindInt8(name, 0, value);
}

status_t BMessage::FindInt8(const char* name, int32 index, int8* value) const
{
	return _FindFixed(name, B_INT8_TYPE, index, value);
}

status_t BMessage::FindInt32(const char* name, int32* value) const
{
	return FindInt32(name, 0, value);
}

status_t BMessage::FindInt32(const char* name, int32 index, int32* value) const
{
	return _FindFixed(name, B_INT32_TYPE, index, value);
}

status_t BMessage::FindInt64(const char* name, int64* value) const
{
	return FindInt64(name, 0, value);
}

status_t BMessage::FindInt64(const char* name, int32 index, int64* value) const
{
	return _FindFixed(name, B_INT64_TYPE, index, value);
}

status_t BMessage::FindString(const char* name, const char** string) const
{
	return FindString(name, 0, string);
}

status_t BMessage::FindString(const char* name, int32 index, const char** string) const
{
	if (string == nullptr)
		return B_BAD_VALUE;
	std::string_view value;
	status_t status = _FindBytes(name, B_STRING_TYPE, index, &value);
	if (status == B_OK)
		*string = value.data();
	return status;
}

status_t BMessage::FindString(const char* name, BString* string) const
{
	return FindString(name, 0, string);
}

status_t BMessage::FindString(const char* name, int32 index, BString* string) const
{
	if (string == nullptr)
		return B_BAD_VALUE;
	const char* text;
	status_t status = FindString(name, index, &text);
	if (status == B_OK)
		string->SetTo(text);
	return status;
}

status_t BMessage::FindRef(const char* name, entry_ref* ref) const
{
	return FindRef(name, 0, ref);
}

status_t BMessage::FindRef(const char* name, int32 index, entry_ref* ref) const
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	const Field* field;
	status_t status = _FindValue(name, B_REF_TYPE, index, &field);
	if (status != B_OK)
		return status;
	return field->values.GetRef(index, ref);
}

status_t BMessage::FindPoint(const char* name, BPoint* point) const
{
	return FindPoint(name, 0, point);
}

status_t BMessage::FindPoint(const char* name, int32 index, BPoint* point) const
{
	return _FindFixed(name, B_POINT_TYPE, index, point);
}

status_t BMessage::FindRect(const char* name, BRect* rect) const
{
	return FindRect(name, 0, rect);
}

status_t BMessage::FindRect(const char* name, int32 index, BRect* rect) const
{
	return _FindFixed(name, B_RECT_TYPE, index, rect);
}

status_t BMessage::FindMessage(const char* name, BMessage* message) const
{
	return FindMessage(name, 0, message);
}

status_t BMessage::FindMessage(const char* name, int32 index, BMessage* message) const
{
	if (message == nullptr)
		return B_BAD_VALUE;
	std::string_view value;
	status_t status = _FindBytes(name, B_MESSAGE_TYPE, index, &value);
	if (status != B_OK)
		return status;
	return message->Unflatten(value.data(), value.size());
}

status_t BMessage::RemoveData(const char* name, int32 index)
{
	if (name == nullptr)
		return B_BAD_VALUE;
	Field* field = _FindField(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (index < 0 || static_cast<size_t>(index) >= field->values.Count())
		return B_BAD_INDEX;
	status_t status = field->values.Remove(index);
	if (status != B_OK)
		return status;
	if (field->values.Count() == 0)
		fFields.erase(fFields.begin() + (field - fFields.data()));
	fRefBytes.Clear();
	return B_OK;
}

status_t BMessage::RemoveName(const char* name)
{
	if (name == nullptr)
		return B_BAD_VALUE;
	Field* field = _FindField(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	fFields.erase(fFields.begin() + (field - fFields.data()));
	fRefBytes.Clear();
	return B_OK;
}

status_t BMessage::MakeEmpty()
{
	fFields.clear();
	fRefBytes.Clear();
	return B_OK;
}

status_t BMessage::GetInfo(const char* name, type_code* type, int32* count) const
{
	if (name == nullptr)
		return B_BAD_VALUE;
	const Field* field = _FindField(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (type != nullptr)
		*type = field->type;
	if (count != nullptr)
		*count = static_cast<int32>(field->values.Count());
	return B_OK;
}

int32 BMessage::CountNames(type_code type) const
{
	return static_cast<int32>(std::count_if(fFields.begin(), fFields.end(),
		[type](const Field& field) { return type == B_ANY_TYPE || field.type == type; }));
}

bool BMessage::HasRef(const char* name, int32 index) const
{
	const Field* field;
	return _FindValue(name, B_REF_TYPE, index, &field) == B_OK;
}

ssize_t BMessage::FlattenedSize() const
{
	size_t size = kHeaderSize;
	for (const Field& field : fFields) {
		size += 3 * sizeof(uint32) + field.name.size();
		for (size_t i = 0; i < field.values.Count(); i++)
			size += sizeof(uint32) + field.values.FlattenedSize(i);
	}
	return static_cast<ssize_t>(size);
}

status_t BMessage::Flatten(BDataIO* stream, ssize_t* size) const
{
	if (stream == nullptr)
		return B_BAD_VALUE;
	std::string bytes;
	status_t status = _FlattenTo(&bytes);
	if (status == B_OK)
		status = stream->WriteExactly(bytes.data(), bytes.size());
	if (status == B_OK && size != nullptr)
		*size = static_cast<ssize_t>(bytes.size());
	return status;
}

status_t BMessage::Unflatten(BDataIO* stream)
{
	if (stream == nullptr)
		return B_BAD_VALUE;
	char header[kHeaderSize];
	status_t status = stream->ReadExactly(header, sizeof(header));
	uint32 newWhat;
	uint32 bodySize;
	if (status == B_OK)
		status = read_header(header, &newWhat, &bodySize);
	std::string body;
	if (status == B_OK)
		status = read_body(stream, bodySize, &body);
	std::vector<Field> fields;
	if (status == B_OK)
		status = _ParseBody(body.data(), body.size(), 0, &fields);
	if (status != B_OK)
		return status;
	what = newWhat;
	fFields = std::move(fields);
	fRefBytes.Clear();
	return B_OK;
}

status_t BMessage::Unflatten(const void* buffer, size_t size)
{
	if (buffer == nullptr)
		return B_BAD_VALUE;
	BMemoryIO stream(buffer, size);
	return Unflatten(&stream);
}

BMessage::Field* BMessage::_FindField(const char* name)
{
	auto found = std::find_if(fFields.begin(), fFields.end(),
		[name](const Field& field) { return field.name == name; });
	return found != fFields.end() ? &*found : nullptr;
}

const BMessage::Field* BMessage::_FindField(const char* name) const
{
	return const_cast<BMessage*>(this)->_FindField(name);
}

status_t BMessage::_AddValue(const char* name, type_code type, std::string value)
{
	if (name == nullptr)
		return B_BAD_VALUE;
	Field* field = _FindField(name);
	if (type == B_ANY_TYPE || (field != nullptr && field->type != type))
		return B_BAD_TYPE;
	status_t status = _CheckValue(type, value.data(), value.size(), 0);
	if (status != B_OK)
		return status;
	if (field == nullptr) {
		if (fFields.size() >= kMaxFields)
			return B_NO_MEMORY;
		field = &fFields.emplace_back(Field{name, type, ValueList(type == B_REF_TYPE)});
	}
	status = field->values.Append(value.data(), value.size());
	// A field made for the value goes with it.
	if (field->values.Count() == 0)
		fFields.pop_back();
	return status;
}

status_t BMessage::_FindValue(const char* name, type_code type, int32 index,
	const Field** found) const
{
	if (name == nullptr)
		return B_BAD_VALUE;
	const Field* field = _FindField(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (type != B_ANY_TYPE && field->type != type)
		return B_BAD_TYPE;
	if (index < 0 || static_cast<size_t>(index) >= field->values.Count())
		return B_BAD_INDEX;
	*found = field;
	return B_OK;
}

// Of a type that is no ref.
status_t BMessage::_FindBytes(const char* name, type_code type, int32 index,
	std::string_view* value) const
{
	const Field* field;
	status_t status = _FindValue(name, type, index, &field);
	if (status == B_OK)
		*value = field->values.Bytes(index);
	return status;
}

template<typename T>
status_t BMessage::_FindFixed(const char* name, type_code type, int32 index, T* value) const
{
	if (value == nullptr)
		return B_BAD_VALUE;
	std::string_view bytes;
	status_t status = _FindBytes(name, type, index, &bytes);
	if (status == B_OK)
		decode(bytes.data(), value);
	return status;
}

status_t BMessage::_FlattenTo(std::string* bytes) const
{
	size_t bodySize = FlattenedSize() - kHeaderSize;
	// What could not be read back is not written.
	if (bodySize > kMaxBodySize)
		return B_BAD_VALUE;
	bytes->clear();
	bytes->reserve(kHeaderSize + bodySize);
	bytes->append(kMagic, sizeof(kMagic));
	bytes->append(le_bytes(kVersion, 4) + le_bytes(what, 4) + le_bytes(bodySize, 4));
	for (const Field& field : fFields) {
		bytes->append(le_bytes(field.type, 4) + le_bytes(field.name.size(), 4));
		bytes->append(field.name);
		bytes->append(le_bytes(field.values.Count(), 4));
		for (size_t i = 0; i < field.values.Count(); i++) {
			bytes->append(le_bytes(field.values.FlattenedSize(i), 4));
			field.values.AppendFlattened(i, bytes);
		}
	}
	return B_OK;
}

status_t BMessage::_ParseBody(const char* body, size_t size, int depth,
	std::vector<Field>* fields)
{
	ByteReader reader(body, size);
	std::unordered_set<std::string_view> names;
	while (!reader.AtEnd()) {
		uint32 type;
		uint32 nameLength;
		const char* name;
		uint32 count;
		if (!reader.ReadUint32(&type) || !reader.ReadUint32(&nameLength)
			|| !reader.ReadBytes(nameLength, &name) || !reader.ReadUint32(&count))
			return B_BAD_VALUE;
		std::string_view nameText(name, nameLength);
		// A field has a value, and one name is one field.
		if (type == B_ANY_TYPE || count == 0 || nameText.find('\0') != nameText.npos
			|| !names.insert(nameText).second || names.size() > kMaxFields)
			return B_BAD_VALUE;
		Field* field = fields != nullptr
			? &fields->emplace_back(Field{std::string(nameText), type,
				ValueList(type == B_REF_TYPE)})
			: nullptr;
		for (uint32 i = 0; i < count; i++) {
			uint32 valueSize;
			const char* value;
			if (!reader.ReadUint32(&valueSize) || !reader.ReadBytes(valueSize, &value))
				return B_BAD_VALUE;
			status_t status = _CheckValue(type, value, valueSize, depth);
			if (status == B_OK && field != nullptr)
				status = field->values.Append(value, valueSize);
			if (status != B_OK)
				return status;
		}
	}
	return B_OK;
}

status_t BMessage::_CheckValue(type_code type, const char* data, size_t size, int depth)
{
	switch (type) {
		case B_STRING_TYPE:
		case B_MIME_STRING_TYPE:
			return is_c_string(data, size) ? B_OK : B_BAD_VALUE;
		case B_REF_TYPE:
		{
			RefParts parts;
			return split_ref(data, size, &parts) ? B_OK : B_BAD_VALUE;
		}
		case B_MESSAGE_TYPE:
		{
			uint32 nestedWhat;
			uint32 bodySize;
			if (depth >= kMaxNesting || size < kHeaderSize)
				return B_BAD_VALUE;
			status_t status = read_header(data, &nestedWhat, &bodySize);
			if (status != B_OK || bodySize != size - kHeaderSize)
				return B_BAD_VALUE;
			return _ParseBody(data + kHeaderSize, bodySize, depth + 1, nullptr);
		}
		default:
		{
			size_t fixed = fixed_size(type);
			return fixed == 0 || size == fixed ? B_OK : B_BAD_VALUE;
		}
	}
}
