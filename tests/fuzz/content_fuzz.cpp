// The detection policy's readers of file content take any bytes: the
// database's magic and root elements, the headers of Matroska, ASF and MPEG
// audio, and libarchive on ZIPs and compressed tars. Nothing may crash,
// hang or read beyond the content, and what they name is a database type.
#include <ArchiveEvidence.h>
#include <ContentWindow.h>
#include <FreedesktopMagic.h>
#include <Policy.h>

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

// The content as a file of its own, as mimeset sees one.
static int content_file(const uint8_t* data, size_t size)
{
	int fd = memfd_create("content", MFD_CLOEXEC);
	if (fd < 0 || write(fd, data, size) != static_cast<ssize_t>(size))
		abort();
	return fd;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	int fd = content_file(data, size);
	for (const char* magicType : {"application/zip", "video/x-matroska", "video/x-ms-asf",
		"audio/mpeg", "application/gzip", "text/plain", "text/html", "application/octet-stream",
		"image/tiff", "text/x-c++", "application/x-unknown-to-the-database"}) {
		ContentWindow content(fd);
		std::string type = detection::ContentType(magicType, fd, &content,
			&ArchiveEvidence::Default());
		if (type.find('/') == std::string::npos && !type.empty())
			abort();
	}
	ContentWindow content(fd);
	FreedesktopMagic::Default().Identify(&content);
	close(fd);
	return 0;
}
