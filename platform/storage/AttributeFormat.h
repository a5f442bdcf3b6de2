/* AttributeFormat: how a node's attributes lie in its extended attributes.
 *
 * Plain C, so that the storage kit (Node.cpp) and mimeset's client
 * (tools/mimeset/mimeset.c, a C program that cannot link the kit) keep one
 * format: what either writes, the other reads.
 *
 * An attribute NAME is the extended attribute "user.NAME", holding the raw
 * value, so that `getfattr -n user.NAME` shows exactly what was written. Its
 * type code lies beside it in "user.NAME#type": four bytes, the most
 * significant first, so that a four-character code reads as its characters.
 * A value without a type key is raw bytes (B_RAW_TYPE).
 *
 * A file's type is the attribute "BEOS:TYPE": a MIME type and the NUL after
 * it, the NUL counted in the value's length, of type B_MIME_STRING_TYPE. */
#ifndef ATTRIBUTE_FORMAT_H
#define ATTRIBUTE_FORMAT_H

#define ATTRIBUTE_KEY_PREFIX "user."
#define ATTRIBUTE_TYPE_KEY_SUFFIX "#type"
#define ATTRIBUTE_TYPE_CODE_SIZE 4

#define FILE_TYPE_ATTRIBUTE_NAME "BEOS:TYPE"
#define FILE_TYPE_KEY ATTRIBUTE_KEY_PREFIX FILE_TYPE_ATTRIBUTE_NAME
#define FILE_TYPE_TYPE_KEY FILE_TYPE_KEY ATTRIBUTE_TYPE_KEY_SUFFIX
/* B_MIME_STRING_TYPE ('MIMS') as a type key holds it. */
#define MIME_STRING_TYPE_CODE_BYTES "MIMS"

#endif
