// Numbers as bytes in a fixed order, whatever the machine's: the platform's
// flattened messages and resources keep theirs little-endian, attributes
// their type codes big-endian. At most 8 bytes a number.
#pragma once

#include <SupportDefs.h>

#include <string>

inline uint64 read_little_endian(const void* bytes, int count)
{
	const auto* byte = static_cast<const uint8*>(bytes);
	uint64 value = 0;
	for (int i = count - 1; i >= 0; i--)
		value = value << 8 | byte[i];
	return value;
}

inline uint64 read_big_endian(const void* bytes, int count)
{
	const auto* byte = static_cast<const uint8*>(bytes);
	uint64 value = 0;
	for (int i = 0; i < count; i++)
		value = value << 8 | byte[i];
	return value;
}

inline void append_little_endian(std::string* bytes, uint64 value, int count)
{
	for (int i = 0; i < count; i++)
		bytes->push_back(static_cast<char>(value >> (8 * i)));
}

inline void append_big_endian(std::string* bytes, uint64 value, int count)
{
	for (int i = count - 1; i >= 0; i--)
		bytes->push_back(static_cast<char>(value >> (8 * i)));
}
