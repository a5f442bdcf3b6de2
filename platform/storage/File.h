// BFile: a node opened for reading and writing its bytes; a BDataIO.
// The descriptor stays valid through renames of the file. Only a regular
// file is opened: a directory gives B_IS_A_DIRECTORY, a FIFO, socket or
// device B_BAD_TYPE, without being opened, so nothing ever waits for it.
#pragma once

#include <DataIO.h>
#include <Node.h>

class BFile : public BNode, public BDataIO {
public:
	BFile();
	BFile(const entry_ref* ref, uint32 openMode);
	BFile(const char* path, uint32 openMode);

	// A ref's leaf is never followed; a path is opened as the C library would.
	status_t SetTo(const entry_ref* ref, uint32 openMode);
	status_t SetTo(const char* path, uint32 openMode);
	void Unset() override;

	bool IsReadable() const;
	bool IsWritable() const;
	status_t GetSize(off_t* size) const;
	// Cuts the file to `size` bytes, or makes it that long with zeros.
	status_t SetSize(off_t size);

	ssize_t Read(void* buffer, size_t size) override;
	ssize_t Write(const void* buffer, size_t size) override;
	// Reads at `position`, leaving the file's offset where it was.
	ssize_t ReadAt(off_t position, void* buffer, size_t size);

private:
	// `where` is a ref or a path.
	template<typename Where> status_t _SetTo(Where where, uint32 openMode);
	status_t _CheckType();
	status_t _OpenLookedAt(int flags, uint32 openMode);
	status_t _CheckOpened(uint32 openMode);

	uint32 fMode;
};
