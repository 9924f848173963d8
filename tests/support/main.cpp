// The unit tests run on the deterministic test platform and the capturing host.
#include <gtest/gtest.h>

#include "platform/test_platform.h"
#include "tests/support/host_capture.h"

namespace {

// Installs the default test platform once for the whole run and resets the host capture before any
// test starts.
class TestPlatformEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        platform_ = horalux::platform::DefaultTestPlatform();
        horalux::platform::InstallTestPlatform(&platform_);
        horalux::testsupport::ResetHost();
    }
    void TearDown() override { horalux::platform::InstallTestPlatform(nullptr); }

private:
    // Kept as a member so the pointer given to InstallTestPlatform stays valid until TearDown
    // removes it.
    horalux::platform::TestPlatform platform_;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new TestPlatformEnvironment);
    return RUN_ALL_TESTS();
}
