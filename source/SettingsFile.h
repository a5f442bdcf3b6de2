// The settings file: one flattened message, "Quenlow.Tailwright" in the
// common settings directory, holding the window's left-top corner and the
// style last chosen there. Reading and writing it report nothing.
//
// Threading: any thread may read or write it; the window's thread writes
// it and job threads read it, across processes too, without a lock: a
// reader finds the old file or the new one, never a part of one.
#pragma once

#include "CorrectionStyle.h"

#include <Message.h>
#include <Point.h>

// Reads the settings file into `settings`; what cannot be read leaves it as it was.
void ReadSettings(BMessage* settings);

// Replaces the settings file with the corner and the style, in that order.
// The new bytes are written whole beside it, on the volume, and then
// renamed over it, so that a crash or a reader in another process finds
// the old file or the new one, never an empty or half-written one. A
// failed write leaves the old file.
void WriteSettings(BPoint corner, CorrectionStyle style);

// The style and the corner of settings that ReadSettings filled; false,
// leaving the value as it was, where they hold none.
bool FindCorrectionStyle(const BMessage& settings, CorrectionStyle* style);
bool FindWindowCorner(const BMessage& settings, BPoint* corner);
