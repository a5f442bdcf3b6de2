// The settings file: one flattened message, "Quenlow.Tailwright" in the
// common settings directory, holding the window's corner and the style last
// chosen there. Reading and writing it report nothing.
#pragma once

#include <Message.h>

extern const char* const kSettingsFileName;

// Reads the settings file into `settings`; what cannot be read leaves it as it was.
void ReadSettings(BMessage* settings);

// Replaces the settings file with `settings`. The new bytes are written
// whole beside it, on the volume, and then renamed over it, so that a crash
// or a reader in another process finds the old file or the new one, never
// an empty or half-written one. A failed write leaves the old file.
void WriteSettings(const BMessage* settings);
