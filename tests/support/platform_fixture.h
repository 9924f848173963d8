// A test that may change the installed test platform: whatever it changes is put
// back when it ends.
#pragma once

#include <gtest/gtest.h>

#include "platform/test_platform.h"

namespace horalux::testsupport {

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = *platform::InstalledTestPlatform(); }
    void TearDown() override { *platform::InstalledTestPlatform() = saved_; }
    static platform::TestPlatform& Platform() { return *platform::InstalledTestPlatform(); }

private:
    platform::TestPlatform saved_;
};

}  // namespace horalux::testsupport
