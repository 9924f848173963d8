// UTF-8 in and out of the tool: the texts that take the fast paths for runs of
// ASCII give what one character at a time gives, whatever the length of a run,
// where a character outside ASCII or a NUL stands in a block, and how near the
// end of the buffer the text comes.
#include <gtest/gtest.h>

#include <string>

#include "horalux/utf8.h"

namespace horalux {
namespace {

// One character at a time, as the decoder's own rules read it.
Utf8Status DecodeOneByOne(const std::string& bytes, size_t capacity, std::u16string& text) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* const end = p + bytes.size();
    text.clear();
    while (p < end) {
        if (text.size() + 1 >= capacity) return Utf8Status::TooLong;
        if (*p == 0) return Utf8Status::Nul;
        const unsigned char* const start = p;
        const char32_t c = *p < 0x80 ? char32_t(*p++) : DecodeUtf8(p, end);
        if (c == 0xFFFD && p - start != 3) return Utf8Status::Invalid;
        if (c > 0xFFFF) {
            if (text.size() + 2 >= capacity) return Utf8Status::TooLong;
            text += HighSurrogate(c);
            text += LowSurrogate(c);
        } else {
            text += char16_t(c);
        }
    }
    return Utf8Status::Ok;
}

std::string EncodeOneByOne(const std::u16string& text) {
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (SurrogateClass(text[i]) == 1 && i + 1 < text.size() && SurrogateClass(text[i + 1]) == 2) {
            c = CodePointOfPair(text[i], text[i + 1]);
            ++i;
        } else if (SurrogateClass(text[i]) != 0) {
            c = 0xFFFD;
        }
        char encoded[4];
        bytes.append(encoded, size_t(EncodeUtf8(c, encoded)));
    }
    return bytes;
}

TEST(Utf8, RunsOfAsciiReadAndWriteAsOneCharacterAtATime) {
    // What interrupts a run of ASCII: two, three and four bytes, a NUL, a cut
    // sequence and a byte that begins none.
    const std::string breaks[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", std::string(1, '\0'), "\xC3",
                                  "\x80"};
    int cases = 0;
    for (size_t before = 0; before <= 40; ++before) {
        for (const std::string& middle : breaks) {
            for (size_t after : {size_t(0), size_t(7), size_t(16), size_t(33)}) {
                std::string bytes(before, 'a');
                for (size_t i = 0; i < before; ++i) bytes[i] = char('!' + (i * 7) % 90);
                bytes += middle + std::string(after, 'z');
                for (size_t capacity : {bytes.size() + 2, before + 1, before + 2, size_t(17)}) {
                    SCOPED_TRACE(std::to_string(before) + " + " + std::to_string(middle.size()) + " + " +
                                 std::to_string(after) + " bytes in " + std::to_string(capacity) + " units");
                    std::u16string expected;
                    const Utf8Status want = DecodeOneByOne(bytes, capacity, expected);
                    std::u16string units(capacity, u'\0');
                    size_t length = 0;
                    const Utf8Status got = DecodeUtf8Text(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                          bytes.size(), &units[0], capacity, length);
                    ASSERT_EQ(int(got), int(want));
                    if (got != Utf8Status::Ok) continue;
                    ASSERT_EQ(units.substr(0, length), expected);
                    ASSERT_EQ(units[length], u'\0');
                    ++cases;

                    // And back: what was read is written as it was.
                    char out[3 * 128 + 4];
                    const char16_t* p = expected.data();
                    const size_t written = EncodeUtf8Text(p, p + expected.size(), p + expected.size(), out);
                    ASSERT_EQ(std::string(out, written), EncodeOneByOne(expected));
                }
            }
        }
    }
    EXPECT_GT(cases, 300);
    // A lone surrogate in a run is written as U+FFFD, as one unit at a time writes it.
    std::u16string text(20, u'x');
    text[17] = u'\xD800';
    char out[3 * 32 + 4];
    const char16_t* p = text.data();
    EXPECT_EQ(std::string(out, EncodeUtf8Text(p, p + text.size(), p + text.size(), out)), EncodeOneByOne(text));
}

}  // namespace
}  // namespace horalux
