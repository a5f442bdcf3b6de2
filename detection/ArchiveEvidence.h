// ArchiveEvidence: what libarchive reads inside a ZIP or a compressed
// stream, for the typing rules (ArchiveReading.h). Each call reads the open
// file itself (through pread, leaving its position); any thread may call,
// on files of its own.
#pragma once

#include "ArchiveReading.h"

class ArchiveEvidence : public ArchiveReading {
public:
	// The one every detector hands its rules; it holds nothing.
	static const ArchiveEvidence& Default();

	// Its `mimetype` member (OpenDocument, EPUB, Krita and the like), the
	// main part of its [Content_Types].xml (Office Open XML: a slideshow is
	// told from a presentation), an Android manifest, or a Java manifest
	// anywhere among its members (a JAR whose manifest is not the first
	// member) or Java classes among its members.
	std::string ZipDeclaredType(int fd) const override;
	// The first member's header read as a tar's.
	bool HoldsTar(int fd) const override;
};
