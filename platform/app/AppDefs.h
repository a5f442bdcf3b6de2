// Message commands the platform itself sends.
#pragma once

#include <SupportDefs.h>

constexpr uint32 B_ARGV_RECEIVED = '_ARG';
constexpr uint32 B_READY_TO_RUN = '_RTR';
constexpr uint32 B_REFS_RECEIVED = '_RRC';
constexpr uint32 B_QUIT_REQUESTED = '_QRQ';
constexpr uint32 B_SIMPLE_DATA = 'DATA';
constexpr uint32 B_MOUSE_DOWN = '_MDN';
// The application was started again while it ran (single launch); it comes
// to the front. BApplication turns it into AppActivated(true).
constexpr uint32 B_SILENT_RELAUNCH = '_SRL';
// Posted by BApplication to each of its windows when the application is
// activated ("active", bool): a window that gets it brings itself to the front.
constexpr uint32 B_APP_ACTIVATED = '_ACT';
