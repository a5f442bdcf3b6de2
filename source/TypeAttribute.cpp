/*
 * Reads, writes and removes the file type attribute; only reading reports its failures.
 */
#include "TypeAttribute.h"

#include "StatusReport.h"

#include <vector>

void ReadType(BNode* node, BString* type)
{
	// Cleared first, so that both early returns leave an empty type instead of the caller's old
	// text.
	type->SetTo("");
	attr_info info;
	status_t status = node->GetAttrInfo(B_FILE_TYPE_ATTRIBUTE, &info);
	if (status != B_OK) {
		error_check("file.GetAttrInfo(BEOS:TYPE)", status);
		return;
	}
	std::vector<char> scratch(info.size);
	ssize_t length = node->ReadAttr(B_FILE_TYPE_ATTRIBUTE, info.type, 0, scratch.data(), info.size);
	if (length < 0) {
		error_check("file.ReadAttr(BEOS:TYPE)", static_cast<status_t>(length));
		return;
	}
	// Up to the first NUL, or all of it when there is none.
	type->SetTo(scratch.data(), static_cast<int32>(length));
}

void WriteType(BNode* node, const BString* type)
{
	// The extra byte is the NUL: "text/plain" has 10 characters and is stored as 11 bytes. An
	// empty type still writes one byte.
	node->WriteAttr(B_FILE_TYPE_ATTRIBUTE, 0, 0, type->String(), type->Length() + 1);
}

status_t RemoveType(BNode* node)
{
	return node->RemoveAttr(B_FILE_TYPE_ATTRIBUTE);
}
