/*
 * Turns the content of an open file into a MIME type in two steps: libmagic names it, then the
 * detection policy settles the answer. All calls share one cookie, whose flags decide whether
 * libmagic answers with a type or with a description, so they must be back on types when a
 * detection ends.
 */
#include "MagicDetector.h"

#include "ArchiveEvidence.h"
#include "ContentWindow.h"
#include "MagicTypeNames.h"
#include "Policy.h"

#include <MimeType.h>

#include <magic.h>

#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

static const int kTypeFlags = MAGIC_MIME_TYPE | MAGIC_ERROR;
static const int kDescriptionFlags = MAGIC_ERROR;

// The member order matters: errno is read straight after magic_open, before magic_load can
// overwrite it.
MagicDetector::MagicDetector()
	:
	fCookie(magic_open(kTypeFlags)),
	fOpenError(fCookie == nullptr ? errno : 0),
	fLoaded(fCookie != nullptr && magic_load(fCookie, nullptr) == 0)
{
}

MagicDetector::~MagicDetector()
{
	if (fCookie != nullptr)
		magic_close(fCookie);
}

void MagicDetector::Warm()
{
	static const char kLine[] = "A line of plain text, as a README holds.\n";
	int fd = memfd_create("warm-up", MFD_CLOEXEC);
	if (fd < 0)
		return;
	if (write(fd, kLine, sizeof(kLine) - 1) == sizeof(kLine) - 1) {
		std::string type;
		DetectionFailure failure;
		Detect(fd, &type, &failure);
	}
	close(fd);
}

status_t MagicDetector::Detect(int fd, std::string* type, DetectionFailure* failure,
	const Rule** decidedBy)
{
	if (fCookie == nullptr) {
		*failure = {"cannot type", strerror(fOpenError)};
		return B_NO_INIT;
	}
	std::string detected;
	if (!_Describe(fd, &detected)) {
		// A cookie that opened but failed to load also ends here, with magic_load's error still in
		// it.
		const char* why = magic_error(fCookie);
		*failure = {"cannot detect the type of", why != nullptr ? why : "libmagic failed"};
		return B_ERROR;
	}
	if (!BMimeType::IsValid(detected.c_str())) {
		*failure = {"cannot type", "libmagic named no valid type: " + detected};
		return B_BAD_TYPE;
	}
	ContentWindow content(fd);
	*type = detection::ContentType(detected, fd, &content, &ArchiveEvidence::Default(),
		decidedBy);
	return B_OK;
}

// libmagic's type for the content; false when it has none.
bool MagicDetector::_Describe(int fd, std::string* type)
{
	const char* detected = fLoaded ? magic_descriptor(fCookie, fd) : nullptr;
	if (detected == nullptr)
		return false;
	*type = detected;
	_Refine(fd, type);
	return true;
}

// Where libmagic's name covers types the database tells apart, its
// description of the content picks one. The cookie is left naming types
// again, for the next file.
void MagicDetector::_Refine(int fd, std::string* type)
{
	if (!has_refinements(type->c_str()) || magic_setflags(fCookie, kDescriptionFlags) != 0)
		return;
	// This call reuses libmagic's result buffer; the type survives because _Describe copied it
	// first. For application/postscript, a description holding ", type EPS" gives image/x-eps; a
	// null one leaves the type unchanged.
	const char* description = magic_descriptor(fCookie, fd);
	if (description != nullptr)
		*type = refined_magic_type(type->c_str(), description);
	magic_setflags(fCookie, kTypeFlags);
}
