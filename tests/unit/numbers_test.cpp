// The decimal writers against the C library's printf: every width and pad of
// the 32-bit patterns, and the signed 64-bit one at its edges and at each
// power of ten, where a group of digits begins.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "horalux/numbers.h"

namespace {

std::string Narrow(const char16_t* units, size_t length) {
    std::string out;
    for (size_t i = 0; i < length; ++i) out += char(units[i]);
    return out;
}

TEST(NumbersTest, SignedSixtyFourBitNumbersAsPrintfWritesThem) {
    std::vector<int64_t> values = {0, 1, -1, 9, -9, INT64_MAX, INT64_MIN, INT64_MIN + 1, 1709643909, -11644473600,
                                   253402300799};
    for (int64_t power = 1; power <= INT64_MAX / 10; power *= 10) {
        for (int64_t v : {power - 1, power, power + 1, -power, -(power - 1)}) values.push_back(v);
    }
    for (int64_t value : values) {
        SCOPED_TRACE(value);
        horalux::WideNumberText number;
        horalux::MakeWideNumberText(value, number);
        char expected[32];
        std::snprintf(expected, sizeof expected, "%" PRId64, value);
        EXPECT_EQ(Narrow(number.units, number.length), expected);
    }
}

TEST(NumbersTest, PaddedNumbersAsPrintfWritesThem) {
    for (uint32_t value : {0u, 7u, 42u, 999u, 1000u, 65535u, 999999999u, 1000000000u, 4294967295u}) {
        for (unsigned width : {0u, 2u, 3u, 4u, 10u}) {
            for (char16_t pad : {u'0', u' '}) {
                SCOPED_TRACE(std::to_string(value) + " " + std::to_string(width) + " '" + char(pad) + "'");
                char16_t units[horalux::MaxNumberWidth];
                const size_t length = horalux::WriteNumber(units, value, width, pad);
                char expected[32];
                std::snprintf(expected, sizeof expected, pad == u'0' ? "%0*u" : "%*u", int(width), value);
                EXPECT_EQ(Narrow(units, length), expected);
            }
        }
    }
}

}  // namespace
