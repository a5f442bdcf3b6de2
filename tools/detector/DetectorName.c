#include "DetectorName.h"

#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

/* Where libmagic and the MIME database look, besides their defaults. */
static const char* const kDatabaseVariables[] = {"HOME", "MAGIC", "XDG_DATA_HOME", "XDG_DATA_DIRS"};

/* FNV-1a, 64 bits: a name, not a secret. */
static uint64_t hashed(uint64_t hash, const char* bytes, size_t length)
{
	for (size_t i = 0; i < length; i++) {
		hash ^= (unsigned char)bytes[i];
		hash *= 0x100000001b3;
	}
	return hash;
}

static uint64_t hashed_text(uint64_t hash, const char* text)
{
	return hashed(hash, text, strlen(text) + 1);
}

int detector_file_identity(const char* path, char* identity, size_t size)
{
	struct stat status;
	if (stat(path, &status) != 0)
		return -1;
	snprintf(identity, size, "%ju %ju %jd %jd.%09ld %jd.%09ld",
		(uintmax_t)status.st_dev, (uintmax_t)status.st_ino, (intmax_t)status.st_size,
		(intmax_t)status.st_mtim.tv_sec, status.st_mtim.tv_nsec,
		(intmax_t)status.st_ctim.tv_sec, status.st_ctim.tv_nsec);
	return 0;
}

int detector_socket_name(const char* program, char* name, size_t size)
{
	/* The file by identity and last change, not by name: the service knows
	 * itself as /proc/self/exe. */
	char identity[160];
	if (detector_file_identity(program, identity, sizeof(identity)) != 0)
		return -1;
	uint64_t hash = hashed_text(0xcbf29ce484222325, identity);
	for (size_t i = 0; i < sizeof(kDatabaseVariables) / sizeof(kDatabaseVariables[0]); i++) {
		const char* value = getenv(kDatabaseVariables[i]);
		hash = hashed_text(hash, value != NULL ? "set" : "unset");
		hash = hashed_text(hash, value != NULL ? value : "");
	}
	snprintf(name, size, "%016" PRIx64, hash);
	return 0;
}
