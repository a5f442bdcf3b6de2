// BString and the errno mapping.
#include <Errors.h>
#include <String.h>

#include <gtest/gtest.h>

#include <cerrno>

// An empty string and one built from a null pointer both give "", so String() can go straight to a
// C function without a null check.
TEST(BString, EmptyStringIsNeverNull)
{
	BString empty;
	ASSERT_NE(empty.String(), nullptr);
	EXPECT_STREQ(empty.String(), "");
	BString fromNull(static_cast<const char*>(nullptr));
	EXPECT_STREQ(fromNull.String(), "");
	EXPECT_EQ(empty.Length(), 0);
}

TEST(BString, EditsInPlace)
{
	BString s("archive.tar.gz");
	// "archive" and "tar" put the last dot at 7 + 1 + 3 = 11, so removing 3 characters from there
	// takes away ".gz".
	EXPECT_EQ(s.FindLast("."), 11);
	EXPECT_EQ(BString("README").FindLast("."), B_ERROR);
	s.Remove(11, 3);
	EXPECT_TRUE(s == "archive.tar");
	s.Append(".").Append("xz");
	EXPECT_TRUE(s == "archive.tar.xz");
	s.Prepend("\"");
	s.Insert("\\", 1);
	EXPECT_STREQ(s.String(), "\"\\archive.tar.xz");
	BString copy(s);
	// The copy must have text of its own: cutting it to 2 characters leaves s at full length.
	copy.Truncate(2);
	EXPECT_STREQ(copy.String(), "\"\\");
	EXPECT_STREQ(s.String(), "\"\\archive.tar.xz");
	// Out-of-range edits change nothing.
	copy.Remove(5, 1).Insert("x", 9).Remove(0, -1);
	EXPECT_STREQ(copy.String(), "\"\\");
}

TEST(StatusFromErrno, MapsEachNamedError)
{
	// The mapping cannot be turned round: EPERM and EROFS share B_NOT_ALLOWED, and ENOENT and
	// ENODATA share B_ENTRY_NOT_FOUND.
	const struct { int error; status_t status; } table[] = {
		{0, B_OK}, {EEXIST, B_FILE_EXISTS}, {ENOENT, B_ENTRY_NOT_FOUND},
		{EACCES, B_PERMISSION_DENIED}, {EPERM, B_NOT_ALLOWED}, {EROFS, B_NOT_ALLOWED},
		{ENOSPC, B_DEVICE_FULL}, {ENOMEM, B_NO_MEMORY}, {EINVAL, B_BAD_VALUE},
		{EBUSY, B_BUSY}, {ENODATA, B_ENTRY_NOT_FOUND},
	};
	for (const auto& row : table)
		EXPECT_EQ(status_from_errno(row.error), row.status) << "errno " << row.error;
}

TEST(StatusFromErrno, OtherErrorsStayDistinctAndNegative)
{
	// None of these is in the table above. Each must still give a negative status, which cannot
	// pass for B_OK, and no two may share one.
	const int others[] = {EXDEV, ESPIPE, EMLINK, EFBIG};
	for (int error : others) {
		status_t status = status_from_errno(error);
		EXPECT_LT(status, 0);
		for (int other : others)
			if (other != error)
				EXPECT_NE(status, status_from_errno(other));
	}
}
