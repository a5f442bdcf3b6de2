// XSessionTest: the fixture of the tests that need the private X server.
// They skip where Xvfb is not installed, and fail when it does not start.
#pragma once

#include "XSession.h"

#include <gtest/gtest.h>

#include <string>

class XSessionTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		if (!xsession::xvfb_installed())
			GTEST_SKIP() << "Xvfb is not installed";
		std::string error;
		ASSERT_TRUE(xsession::start(&error)) << error;
	}
};
