/* DetectorName: what mimeset's client and the detection service agree on.
 *
 * C, so that the client, a small program of its own (tools/mimeset), and the
 * service share one definition. The service's socket and lock file are
 * named for the detector program's file and for the environment that picks
 * the databases detection reads besides the content: a service answers only
 * clients that would detect as it does, and an updated program gets a
 * service of its own. The service itself ends once the databases it loaded
 * change (DetectorService.h). */
#ifndef DETECTOR_NAME_H
#define DETECTOR_NAME_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The program, installed beside mimeset, and its directory in the user's
 * runtime directory. */
#define DETECTOR_PROGRAM "tailwright-detector"
/* How long a client waits, from connecting to the answer. */
#define DETECTOR_PATIENCE_MS 300

/* The request, "TwDt" and the protocol's version, sent with the open file
 * (SCM_RIGHTS), and the first byte of an answer: a type follows, no type
 * found, or the service cannot tell. */
#define DETECTOR_REQUEST "TwDt\0\0\0\1"
#define DETECTOR_REQUEST_SIZE 8
#define DETECTOR_TYPED 'T'
#define DETECTOR_NO_TYPE 'N'
#define DETECTOR_CANNOT_TELL 'F'
/* The longest type an answer holds. */
#define DETECTOR_MAX_TYPE_LENGTH 255

/* Writes the identity of the file at `path` and its last change (device,
 * inode, size, modification and change times) into `identity`; -1 with
 * errno set when it cannot be found. */
int detector_file_identity(const char* path, char* identity, size_t size);

/* Writes the name (16 hexadecimal digits) of the service that `program`
 * runs into `name`, which has room for `size` bytes; -1 with errno set when
 * the program cannot be found. */
int detector_socket_name(const char* program, char* name, size_t size);

#ifdef __cplusplus
}
#endif

#endif
