// Message commands the platform itself sends.
#pragma once

#include <SupportDefs.h>

constexpr uint32 B_ARGV_RECEIVED = '_ARG';
constexpr uint32 B_READY_TO_RUN = '_RTR';
constexpr uint32 B_REFS_RECEIVED = '_RRC';
constexpr uint32 B_QUIT_REQUESTED = '_QRQ';
constexpr uint32 B_SIMPLE_DATA = 'DATA';
constexpr uint32 B_MOUSE_DOWN = '_MDN';
