#include "PreferredExtensions.h"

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
		// Sun raster images are .ras wherever they are written (Sun's tools,
		// ImageMagick, netpbm, GIMP); the database gives .ras only to CMU's
		// raster format, which it has no rules for, and Sun's .sun alone.
		{"image/x-sun-raster", "sun", "ras"},
	};
	return kTable;
}

}  // namespace detection
