// Four-character type codes of typed data: message fields, attributes, resources.
#pragma once

#include <cstdint>

// A code is a multi-character literal kept as a number. GCC and Clang put the first character in
// the highest byte, so 'BOOL' is 0x424F4F4C. Codes must stay distinct, and changing one stops it
// matching data already marked with the old value.
typedef uint32_t type_code;

constexpr type_code B_ANY_TYPE = 'ANYT';
constexpr type_code B_BOOL_TYPE = 'BOOL';
constexpr type_code B_INT8_TYPE = 'BYTE';
constexpr type_code B_INT16_TYPE = 'SHRT';
constexpr type_code B_INT32_TYPE = 'LONG';
constexpr type_code B_INT64_TYPE = 'LLNG';
constexpr type_code B_FLOAT_TYPE = 'FLOT';
constexpr type_code B_STRING_TYPE = 'CSTR';
constexpr type_code B_MIME_STRING_TYPE = 'MIMS';
constexpr type_code B_RAW_TYPE = 'RAWT';
constexpr type_code B_REF_TYPE = 'RREF';
constexpr type_code B_POINT_TYPE = 'BPNT';
constexpr type_code B_RECT_TYPE = 'RECT';
constexpr type_code B_MESSAGE_TYPE = 'MSGG';
constexpr type_code B_VERSION_INFO_TYPE = 'APPV';
constexpr type_code B_APP_FLAGS_TYPE = 'APPF';
constexpr type_code B_LARGE_ICON_TYPE = 'ICON';
constexpr type_code B_MINI_ICON_TYPE = 'MICN';
