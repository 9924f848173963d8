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

// Argument texts of the longest kind the host passes, 8191 units: an error whose
// caret stands under the terminator, and results that fill the host's buffer.
struct FullRow {
    const char* what;
    std::u16string argument;
    int result;
    std::u16string expected;  // the buffer's text after a result, standard error after an error
};

TEST(Entry, FullArgumentTextsMeetTheEndOfTheBuffer) {
    constexpr size_t Full = horalux::ResultCapacity - 1;
    const std::u16string caretAtTheEnd = std::u16string(Full, u' ') + u"^\r\n";
    const std::u16string noComma = u"2024-03-05" + std::u16string(Full - 10, u' ');
    const std::u16string noMinute = u"2024-03-05" + std::u16string(Full - 13, u' ') + u"12:";

    // Specifiers of 1023 units each, more than the buffer holds, then plain text.
    std::u16string stars = u"2024-03-05,";
    while (stars.size() + 12 <= Full) stars += u"%%{{1023:*}}";
    stars += std::u16string(Full - stars.size(), u'x');
    std::u16string starResult;
    while (starResult.size() + 1023 <= Full) starResult += std::u16string(1022, u'*') + u"%";
    starResult += std::u16string(Full - starResult.size(), u'*');

    // The same with a fill of pairs: the ninth specifier stops one unit short, as its
    // last pair does not fit whole, and the plain text after the specifiers takes
    // that unit.
    std::u16string grins = u"2024-03-05,";
    while (grins.size() + 18 <= Full) grins += u"%%{{1023:0x1F600}}";
    grins += std::u16string(Full - grins.size(), u'y');
    std::u16string grinText;
    for (int i = 0; i < 511; ++i) grinText += u"\U0001F600";
    std::u16string grinResult;
    for (int i = 0; i < 8; ++i) grinResult += grinText + u"%";
    grinResult += u"\U0001F600\U0001F600\U0001F600y";

    const FullRow rows[] = {
        {"no comma before the terminator", noComma, -1,
         u"Horalux plugin: Syntax error (expected a comma)\r\n\r\n" + noComma + u"\r\n" + caretAtTheEnd},
        {"no minute before the terminator", noMinute, -1,
         u"Horalux plugin: Bad minute\r\n\r\n" + noMinute + u"\r\n" + caretAtTheEnd},
        {"a result of 8191 units", stars, 0, starResult},
        {"a result ending where a pair does not fit", grins, 0, grinResult},
    };
    for (const FullRow& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_EQ(row.argument.size(), Full);
        ResetHost();
        std::vector<char16_t> buffer(horalux::ResultCapacity, 0);
        std::copy(row.argument.begin(), row.argument.end(), buffer.begin());
        EXPECT_EQ(f_horalux(buffer.data()), row.result);
        if (row.result == 0) {
            EXPECT_EQ(std::u16string(buffer.data()), row.expected);
            EXPECT_EQ(Captured().standardError, u"");
        } else {
            EXPECT_EQ(std::u16string(buffer.data()), row.argument);
            EXPECT_EQ(Captured().standardError, row.expected);
        }
        EXPECT_EQ(buffer[Full], 0);
    }
}

}  // namespace
