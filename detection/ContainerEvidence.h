// What a container's own structure says of the format inside it: the
// second opinions of rule 4 that the database's magic cannot give.
//
// Each reads the open file itself (through pread, leaving its position);
// any thread may call them, on files of its own.
#pragma once

#include <string>

class ContentWindow;

namespace detection {

// The type a ZIP declares for itself: its `mimetype` member (OpenDocument,
// EPUB, Krita and the like), the main part of its [Content_Types].xml
// (Office Open XML: a slideshow is told from a presentation), an Android
// manifest, or a Java manifest anywhere among its members (a JAR whose
// manifest is not the first member) or Java classes among its members. ""
// when it declares none the database
// knows.
std::string ZipDeclaredType(int fd);

// Types are given as the database's canonical names.

// The compressed-tar type of a stream of the compressor `type` when what
// it holds is a tar archive; "" otherwise, or for no compressor.
std::string CompressedTarType(const std::string& type, int fd);

// For MPEG audio that libmagic calls audio/mpeg whatever its layer: the
// layer II type when the first frame says layer II; "" otherwise.
std::string MpegAudioLayerType(const std::string& type, ContentWindow* content);

// For a Matroska, WebM or ASF container: the audio type when it holds
// audio streams and no video, the video type when it holds video; "" when
// its headers do not say (within the window) or it is no such container.
std::string MediaTypeByStreams(const std::string& type, ContentWindow* content);

}  // namespace detection
