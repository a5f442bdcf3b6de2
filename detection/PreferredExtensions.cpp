#include "PreferredExtensions.h"

#include "TypeRelations.h"

#include <Message.h>

#include <cstring>

namespace detection {

const std::vector<PreferredExtension>& PreferredExtensions()
{
	static const std::vector<PreferredExtension> kTable = {
		// QuickTime movies are .mov everywhere; .qt is the old Mac name.
		{"video/quicktime", "qt", "mov"},
		// .vcs is vCalendar 1.0, another format; iCalendar is .ics.
		{"text/calendar", "vcs", "ics"},
		// vCards are written and exchanged as .vcf.
		{"text/vcard", "vcard", "vcf"},
		// Ogg Vorbis is .ogg; .oga is the generic Ogg-audio name that
		// players and taggers rarely write.
		{"audio/x-vorbis+ogg", "oga", "ogg"},
		{"audio/ogg", "oga", "ogg"},
		// Transport streams are .ts (.m2ts for Blu-ray's 192-byte packets);
		// .m2t is a rare HDV name.
		{"video/mp2t", "m2t", "ts"},
		// Most units are services; the database lists its kinds
		// alphabetically, .automount first.
		{"text/x-systemd-unit", "automount", "service"},
	};
	return kTable;
}

static bool lists(const BMessage& extensions, const char* extension)
{
	const char* listed;
	for (int32 i = 0; extensions.FindString("extensions", i, &listed) == B_OK; i++)
		if (strcmp(listed, extension) == 0)
			return true;
	return false;
}

std::string PreferredExtensionOf(const std::string& type, const BMessage& extensions)
{
	const char* first;
	if (extensions.FindString("extensions", 0, &first) != B_OK)
		return "";
	std::string canonical = Canonical(type);
	for (const PreferredExtension& row : PreferredExtensions()) {
		if (canonical == row.type && strcmp(first, row.listed) == 0
			&& lists(extensions, row.preferred))
			return row.preferred;
	}
	return first;
}

}  // namespace detection
