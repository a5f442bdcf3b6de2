// What a media stream's own headers say of the format, for the typing
// rules: the stream kinds of a container, the layer of MPEG audio. Each
// reads the content window alone; any thread may call, on files of its own.
#pragma once

#include <string>

class ContentWindow;

namespace detection {

// For a container whose streams its headers tell (Matroska, WebM, ASF;
// TypeKinds.h): its audio type when it holds audio streams and no video,
// its video type when it holds video; "" when the headers do not say
// (within the window) or `type` is no such container.
std::string MediaTypeByStreams(const std::string& type, ContentWindow* content);

// For MPEG audio, which libmagic calls audio/mpeg whatever its layer: the
// layer II type when the first frame says layer II; "" otherwise.
std::string MpegAudioLayerType(const std::string& type, ContentWindow* content);

}  // namespace detection
