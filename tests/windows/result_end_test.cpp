// The end of a full result through the real DLL: a character beyond the Basic
// Multilingual Plane in the format string is appended whole or left out whole, so
// the host never receives half of it.
#include <gtest/gtest.h>

#include <string>

#include "tests/windows/process.h"

namespace {

std::string Utf16Bytes(const std::u16string& text) {
    std::string bytes;
    for (char16_t c : text) {
        bytes += char(c & 0xFF);
        bytes += char(c >> 8);
    }
    return bytes;
}

TEST(FunctionEnglishResultEnd, ALiteralPairIsAppendedWholeOrNotAtAll) {
    // Eight fields of 1023 units fill 8184 of the 8191 units a result may hold.
    std::u16string fields;
    for (int i = 0; i < 8; ++i) fields += u"%d{{1023}}";
    const std::u16string filled = [] {
        std::u16string text;
        for (int i = 0; i < 8; ++i) text += std::u16string(1021, u' ') + u"05";
        return text;
    }();
    struct Row {
        std::u16string format;
        std::u16string result;
    };
    const Row rows[] = {
        // One unit left: the pair is dropped, and the letter after it still fits.
        {fields + u"abcdef\U0001F600z", filled + u"abcdefz"},
        // Two units left: the pair fits and ends the result.
        {fields + u"abcde\U0001F600z", filled + u"abcde\U0001F600"},
    };
    std::u16string input;
    for (const Row& row : rows) input += u"2024-03-05," + row.format + u"\n";
    const e2e::ProcessResult r = e2e::RunHost({L"--utf16", L"--call", L"@horalux"}, Utf16Bytes(input));
    EXPECT_EQ(r.error, "");
    std::string expected;
    for (const Row& row : rows) expected += Utf16Bytes(u"0\t" + row.result + u"\n");
    EXPECT_EQ(r.output.size(), expected.size());
    EXPECT_TRUE(r.output == expected);
}

}  // namespace
