/*
 * Looks a status up in a fixed table whose texts bring their own trailing space and line break.
 */
#include "StatusReport.h"

#include <Errors.h>

#include <cstdio>

void error_check(const char* label, status_t status)
{
	static const struct {
		status_t code;
		const char* text;
	} kNames[] = {
		{B_OK, "B_OK \n"},
		{B_ERROR, "B_ERROR \n"},
		{B_ENTRY_NOT_FOUND, "B_ENTRY_NOT_FOUND \n"},
		{B_FILE_ERROR, "B_FILE_ERROR \n"},
		{B_NOT_ALLOWED, "B_NOT_ALLOWED \n"},
		{B_DEVICE_FULL, "B_DEVICE_FULL \n"},
		{B_NO_MEMORY, "B_NO_MEMORY \n"},
		{B_BAD_VALUE, "B_BAD_VALUE \n"},
		{B_BUSY, "B_BUSY \n"},
		{B_NO_INIT, "B_NO_INIT \n"},
		{B_PERMISSION_DENIED, "B_PERMISSION_DENIED \n"},
		{B_FILE_EXISTS, "B_FILE_EXISTS \n"},
		{B_BAD_INDEX, "B_BAD_INDEX \n"},
		{B_BAD_TYPE, "B_BAD_TYPE \n"},
		{B_NAME_NOT_FOUND, "B_NAME_NOT_FOUND \n"},
	};
	// Written without a line break, so after a status missing from the table the next output
	// continues on the same line. A percent sign in the label is printed as it is.
	fputs(label, stdout);
	for (const auto& name : kNames) {
		if (name.code == status)
			fputs(name.text, stdout);
	}
}
