/*
 * Checks that the build information has a version containing a dot and a non-empty compiler name.
 */
#include "core/BuildInfo.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(BuildInfo, ReportsVersionAndCompiler) {
    const ql::BuildInfo& info = ql::buildInfo();
    ASSERT_NE(info.version, nullptr);
    EXPECT_NE(std::strchr(info.version, '.'), nullptr);
    EXPECT_GT(std::strlen(info.compiler), 0u);
}
