// f_horalux: splitting the argument text, the entry's own errors, and the buffer
// after the call.
#include <gtest/gtest.h>

#include <vector>

#include "horalux/types.h"
#include "plugin/plugin.h"
#include "tests/cases/entry_cases.h"
#include "tests/support/host_capture.h"

namespace {

using horalux::testsupport::Captured;
using horalux::testsupport::ResetHost;
using horalux::testsupport::Utf16;
using horalux::testsupport::Utf8;

TEST(Entry, SplitsTheArgumentTextAndReportsItsOwnErrors) {
    for (const auto& c : horalux::testcases::EntryCases) {
        SCOPED_TRACE(c.argument);
        ResetHost();
        std::vector<char16_t> buffer(horalux::ResultCapacity, u'\x7F');
        const std::u16string argument = Utf16(c.argument);
        std::copy(argument.begin(), argument.end(), buffer.begin());
        buffer[argument.size()] = 0;
        const std::vector<char16_t> before = buffer;

        EXPECT_EQ(f_horalux(buffer.data()), c.result);
        EXPECT_EQ(Utf8(buffer.data()), c.buffer);
        EXPECT_EQ(Utf8(Captured().standardError), c.standardError);
        EXPECT_EQ(Captured().standardOutput, u"");
        // After an error every unit of the host's buffer is as it was.
        if (c.result != 0) {
            EXPECT_TRUE(buffer == before);
        }
    }
}

TEST(Entry, NoBufferGivesOneAndWritesNothing) {
    ResetHost();
    EXPECT_EQ(f_horalux(nullptr), 1);
    EXPECT_EQ(Captured().standardError + Captured().standardOutput, u"");
}

// The format string is copied before the engine empties the host's buffer: a long
// format at the end of a full buffer still comes out whole.
TEST(Entry, FormatStringFillingTheBufferIsReadFromItsCopy) {
    ResetHost();
    std::u16string argument = u"2024-02-29,";
    argument += std::u16string(horalux::ResultCapacity - 1 - argument.size() - 2, u'x') + u"%Y";
    std::vector<char16_t> buffer(horalux::ResultCapacity, 0);
    std::copy(argument.begin(), argument.end(), buffer.begin());
    EXPECT_EQ(f_horalux(buffer.data()), 0);
    const std::u16string result(buffer.data());
    EXPECT_EQ(result.size(), horalux::ResultCapacity - 1 - 11 - 2 + 4);
    EXPECT_EQ(result.substr(result.size() - 5), u"x2024");
}

}  // namespace
