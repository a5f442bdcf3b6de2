/*
 * The least a type detector run once per file can do: load the magic
 * database, name the content and store the type as the file's attribute,
 * NUL included, as the real detector stores it. Nothing else, so its start-up
 * is the cost that no per-file detector can go below.
 */
#include <magic.h>
#include <string.h>
#include <sys/xattr.h>

int main(int argc, char** argv)
{
	if (argc != 2)
		return 2;
	magic_t cookie = magic_open(MAGIC_MIME_TYPE);
	if (cookie == NULL || magic_load(cookie, NULL) != 0)
		return 1;
	const char* type = magic_file(cookie, argv[1]);
	if (type == NULL)
		return 1;
	return setxattr(argv[1], "user.BEOS:TYPE", type, strlen(type) + 1, 0) == 0 ? 0 : 1;
}
