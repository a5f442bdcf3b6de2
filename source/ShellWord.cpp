#include "ShellWord.h"

// The characters a shell still interprets inside double quotes.
static bool IsSpecialInQuotes(char c)
{
	return c == '"' || c == '$' || c == '`' || c == '\\';
}

void makeShellSafe(BString* path)
{
	for (int32 i = 0; i < path->Length(); i++) {
		if (IsSpecialInQuotes(path->ByteAt(i))) {
			path->Insert("\\", i);
			i++;
		}
	}
	path->Prepend("\"");
	path->Append("\"");
}
