/*
 * Computes the screen's scale from two texts: one is searched line by line for a dpi, the other is
 * read as a whole number, and the two factors are multiplied. Unusable input turns into 0 or 1 on
 * the way, so callers have no error to handle.
 */
#include "ScreenScale.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr float kUnitDpi = 96;
constexpr std::string_view kDpiResource = "Xft.dpi";
constexpr std::string_view kBlanks = " \t";

std::string_view trimmed(std::string_view text)
{
	size_t start = text.find_first_not_of(kBlanks);
	if (start == std::string_view::npos)
		return {};
	size_t end = text.find_last_not_of(kBlanks);
	return text.substr(start, end - start + 1);
}

// A number that is all the text; 0 when it is not one.
float number(std::string_view text)
{
	std::string copy(trimmed(text));
	if (copy.empty())
		return 0;
	char* end = nullptr;
	float value = strtof(copy.c_str(), &end);
	// NaN fails the comparison with 0, and infinity the upper bound.
	return end != nullptr && *end == '\0' && value > 0 && value < 1e6f ? value : 0;
}

// The value of the last line that names the resource, as xrdb keeps it.
float dpi_of(std::string_view resources)
{
	float dpi = 0;
	while (!resources.empty()) {
		size_t end = resources.find('\n');
		std::string_view line = resources.substr(0, end);
		resources = end == std::string_view::npos ? std::string_view() : resources.substr(end + 1);
		size_t colon = line.find(':');
		// A later malformed value still replaces an earlier good one, with 0.
		if (colon != std::string_view::npos && trimmed(line.substr(0, colon)) == kDpiResource)
			dpi = number(line.substr(colon + 1));
	}
	return dpi;
}

int whole_scale(const char* text)
{
	// Keeps out the blanks and signs that strtol would accept. Too large a number, such as 9,
	// gives 1 and not the limit.
	if (text == nullptr || text[0] < '1' || text[0] > '9')
		return 1;
	char* end = nullptr;
	long value = strtol(text, &end, 10);
	return *end == '\0' && value >= 1 && value <= kLargestScale ? static_cast<int>(value) : 1;
}

}  // namespace

float screen_scale(const char* resources, const char* gdkScale)
{
	float dpi = resources != nullptr ? dpi_of(resources) : 0;
	// A dpi of 144 with "2" gives 1.5 * 2 = 3.
	float scale = (dpi > kUnitDpi ? dpi / kUnitDpi : 1) * whole_scale(gdkScale);
	return scale < kLargestScale ? scale : kLargestScale;
}
