// The kinds of type the detection policy treats alike, one list each
// (TypeKinds.cpp): compressors, containers and generic types. Rows and
// arguments are the database's canonical names. Any thread may ask.
#pragma once

#include <span>
#include <string>

namespace detection {

// A compressor, with the database's type of a tar inside its stream.
struct Compressor {
	const char* type;
	const char* tar;
};

// A container of other content: an archive of members, or a media
// container of streams, whose own name says less than its content may.
// Where its headers tell its streams apart, the types it takes with audio
// streams alone and with video.
struct Container {
	const char* type;
	const char* audio;  // null where the streams are not read
	const char* video;
};

std::span<const Compressor> Compressors();
std::span<const Container> Containers();

// The row of `type`; null when it is none.
const Compressor* CompressorOf(const std::string& type);
const Container* ContainerOf(const std::string& type);

// A name of no format, or one that libmagic gives a whole family of
// formats the database tells apart (XML, HTML, AIFF).
bool IsGeneric(const std::string& type);

// Whether libmagic's `type` says nothing specific of the content: a
// generic type, a bare container or compressor, or a type the database
// lacks.
bool SaysNothingSpecific(const std::string& type);

}  // namespace detection
