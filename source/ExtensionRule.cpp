#include "ExtensionRule.h"

#include <cstring>

static const int32 kExtensionWindow = 6;

bool HasExtension(BString* name)
{
	int32 length = name->Length();
	int32 dot = name->FindLast(".");
	// "Dr. Who" is a name, not "Dr" with an extension: what follows the
	// dot holds a space.
	return dot >= 0 && dot >= length - kExtensionWindow && dot < length
		&& strchr(name->String() + dot, ' ') == nullptr;
}

void RemoveExtension(BString* name)
{
	if (HasExtension(name)) {
		int32 dot = name->FindLast(".");
		name->Remove(dot, name->Length() - dot);
	}
}
