/*
 * Builds a complete PNG in memory from RGBA bytes, then writes it in one go. write_png checks the
 * dimensions, compressed_rows makes the zlib stream that becomes the single IDAT chunk, and
 * append_chunk frames each part. The output is opened only after compression has succeeded, so an
 * earlier failure leaves an existing file as it was.
 */
#include "PngWriter.h"

#include <ByteOrder.h>

#include <zlib.h>

#include <cstring>
#include <fstream>

static constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
static constexpr uint8 kBitDepth = 8;
static constexpr uint8 kColourTypeRgba = 6;

// Length, type, data and the CRC of type and data.
static void append_chunk(std::string* file, const char* type, const std::string& data)
{
	// The length counts the data alone, though the CRC covers the type too: IEND has length 0 and
	// a CRC over its four letters.
	append_big_endian(file, data.size(), 4);
	const std::string typed = type + data;
	file->append(typed);
	uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), typed.size());
	append_big_endian(file, crc, 4);
}

static bool compressed_rows(int32 width, int32 height, const std::vector<uint8>& rgba,
	std::string* compressed)
{
	// Each row starts with its filter type, 0: the bytes as they are.
	std::string rows;
	const size_t rowBytes = 4 * size_t(width);
	for (int32 y = 0; y < height; y++) {
		rows.push_back('\0');
		rows.append(reinterpret_cast<const char*>(rgba.data()) + y * rowBytes, rowBytes);
	}
	// Starts at zlib's worst case; compress2 then sets length to the bytes really used.
	uLongf length = compressBound(rows.size());
	compressed->resize(length);
	if (compress2(reinterpret_cast<Bytef*>(compressed->data()), &length,
			reinterpret_cast<const Bytef*>(rows.data()), rows.size(), Z_BEST_COMPRESSION) != Z_OK)
		return false;
	compressed->resize(length);
	return true;
}

bool write_png(const std::string& path, int32 width, int32 height,
	const std::vector<uint8>& rgba, std::string* error)
{
	if (width <= 0 || height <= 0 || rgba.size() != 4 * size_t(width) * height) {
		*error = path + ": no image to write";
		return false;
	}
	std::string header;
	append_big_endian(&header, width, 4);
	append_big_endian(&header, height, 4);
	header += {char(kBitDepth), char(kColourTypeRgba), 0, 0, 0};  // deflate, the standard filters, no interlacing
	std::string pixels;
	if (!compressed_rows(width, height, rgba, &pixels)) {
		*error = path + ": cannot compress the image";
		return false;
	}
	// The - 1 drops the literal's NUL, leaving eight bytes.
	std::string file(kSignature, sizeof(kSignature) - 1);
	append_chunk(&file, "IHDR", header);
	append_chunk(&file, "IDAT", pixels);
	append_chunk(&file, "IEND", "");
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out.write(file.data(), file.size());
	// Closing flushes, so the test below also catches a late write error.
	out.close();
	if (!out) {
		*error = path + ": cannot write the file";
		return false;
	}
	return true;
}
