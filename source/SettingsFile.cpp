/*
 * Keeps the window's corner and the correction style in one flattened message. A read fills the
 * caller's message, which the two finders then query, so an absent file shows up there as absent
 * fields. A write builds a fresh message, so a field it doesn't add is gone from the file
 * afterwards.
 */
#include "SettingsFile.h"

#include <Entry.h>
#include <File.h>
#include <FindDirectory.h>
#include <Path.h>
#include <String.h>

static const char* const kSettingsFileName = "Quenlow.Tailwright";
// Beside the settings file while it is written. One writer at a time: the
// window is single-launch.
static const char* const kWrittenSuffix = ".new";
static const char* const kCornerField = "winloc";
static const char* const kStyleField = "CorrectionStyle";

static bool SettingsPath(const char* leaf, BPath* path)
{
	BPath directory;
	// The false asks the platform not to create the directory; when the lookup fails, both reading
	// and writing give up silently.
	if (find_directory(B_COMMON_SETTINGS_DIRECTORY, &directory, false, NULL) != B_OK)
		return false;
	return path->SetTo(directory.Path(), leaf, false) == B_OK;
}

void ReadSettings(BMessage* settings)
{
	BPath path;
	if (!SettingsPath(kSettingsFileName, &path))
		return;
	BFile file;
	if (file.SetTo(path.Path(), B_READ_ONLY) != B_OK)
		return;
	settings->Unflatten(&file);
}

void WriteSettings(BPoint corner, CorrectionStyle style)
{
	BMessage settings;
	settings.AddPoint(kCornerField, corner);
	settings.AddInt8(kStyleField, static_cast<int8>(style));
	BString writtenName(kSettingsFileName);
	writtenName << kWrittenSuffix;
	BPath path;
	if (!SettingsPath(writtenName.String(), &path))
		return;
	BFile file;
	if (file.SetTo(path.Path(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE) != B_OK)
		return;
	BEntry written(path.Path());
	// The order matters: the bytes are synced before the rename, or a crash could leave the
	// settings name on data that never reached the volume. The true lets the rename replace the
	// existing file.
	if (settings.Flatten(&file, NULL) != B_OK || file.Sync() != B_OK
		|| written.Rename(kSettingsFileName, true) != B_OK) {
		// Reached when any of the three steps fails; only the partly made neighbour goes.
		written.Remove();
	}
}

bool FindCorrectionStyle(const BMessage& settings, CorrectionStyle* style)
{
	int8 value;
	if (settings.FindInt8(kStyleField, &value) != B_OK)
		return false;
	*style = static_cast<CorrectionStyle>(value);
	return true;
}

bool FindWindowCorner(const BMessage& settings, BPoint* corner)
{
	return settings.FindPoint(kCornerField, corner) == B_OK;
}
