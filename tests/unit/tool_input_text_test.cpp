// The text of an input of -f: byte-order marks, UTF-16 made UTF-8, and the same
// text whatever sizes the reads come in. The test stands in for the tool's
// system layer: an input is a script of bytes handed out a few at a time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool/input_text.h"

namespace horalux::tool {

namespace {

// What a fake input hands out: `bytes`, at most `chunk` of them a read, and a
// failed read once `failAt` bytes have gone.
struct Script {
    std::string bytes;
    size_t chunk;
    size_t failAt = std::string::npos;
    size_t at = 0;
};

}  // namespace

long system::ReadInput(Input& input, char* bytes, size_t capacity, std::u16string& error) {
    Script& script = *reinterpret_cast<Script*>(input.handle);
    // The check comes before any byte is copied, so `failAt` 0 fails the first read. Because `at`
    // stops moving, every later read fails as well.
    if (script.at >= script.failAt) {
        error = u"the disk went away";
        return -1;
    }
    // `n` is the smallest of the bytes left, `chunk` and `capacity`. Once all bytes are gone it is
    // 0, and that 0 is returned as the end of the input.
    size_t n = script.bytes.size() - script.at;
    if (n > script.chunk) n = script.chunk;
    if (n > capacity) n = capacity;
    script.bytes.copy(bytes, n, script.at);
    script.at += n;
    return long(n);
}

namespace {

// Each row holds the bytes seen so far and whether they are the whole input. The encoding and mark
// length are compared only when the row is decided.
struct StartCase {
    std::string bytes;
    bool atEnd;
    bool decided;
    Encoding encoding;
    size_t markLength;
};

// Prefixes that could still grow into a mark, such as one 0xEF or a lone 0xFF, stay undecided
// until `atEnd`; then they count as UTF-8 with no mark. A mark counts only from the first byte, so
// 0xBB 0xBF is plain UTF-8. A wrong third byte, or 0xFE 0xFE, decides UTF-8 at once.
const StartCase StartCases[] = {
    {"", false, false, Encoding::Utf8, 0},
    {"", true, true, Encoding::Utf8, 0},
    {"2024", false, true, Encoding::Utf8, 0},
    {"\xEF", false, false, Encoding::Utf8, 0},
    {"\xEF\xBB", false, false, Encoding::Utf8, 0},
    {"\xEF\xBB", true, true, Encoding::Utf8, 0},
    {"\xEF\xBB\xBF", false, true, Encoding::Utf8, 3},
    {"\xEF\xBB\xBF" "2024", true, true, Encoding::Utf8, 3},
    {"\xEF\xBB\xBE", false, true, Encoding::Utf8, 0},
    {"\xEF" "2", false, true, Encoding::Utf8, 0},
    {"\xFF", false, false, Encoding::Utf8, 0},
    {"\xFF", true, true, Encoding::Utf8, 0},
    {"\xFF\xFE", false, true, Encoding::Utf16LittleEndian, 2},
    {"\xFF\xFE" "2\0", true, true, Encoding::Utf16LittleEndian, 2},
    {"\xFE", false, false, Encoding::Utf8, 0},
    {"\xFE\xFF", false, true, Encoding::Utf16BigEndian, 2},
    {"\xFE\xFE", false, true, Encoding::Utf8, 0},
    {"\xBB\xBF", false, true, Encoding::Utf8, 0},
};

TEST(ToolInputText, Start) {
    for (const StartCase& c : StartCases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes) + (c.atEnd ? " at the end" : ""));
        const InputStart start =
            ReadInputStart(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), c.atEnd);
        EXPECT_EQ(start.decided, c.decided);
        // An undecided row's encoding and mark length are only placeholders, so they are not
        // compared.
        if (!c.decided) continue;
        EXPECT_EQ(start.encoding, c.encoding);
        EXPECT_EQ(start.markLength, c.markLength);
    }
}

struct Utf16Case {
    std::string bytes;  // little-endian; the big-endian case swaps each pair
    std::string utf8;
};

// Rows with embedded NULs use the length constructor so that the NULs are kept. Per these rows, a
// high surrogate with no low one after it gives one 0xFF byte; this holds at the end or before
// another unit, and the unit after it still converts. A dangling odd byte also gives 0xFF.
const Utf16Case Utf16Cases[] = {
    {"", ""},
    {std::string("2\0" "0\0\r\0\n\0", 8), "20\r\n"},
    {std::string("\xE9\0", 2), "\xC3\xA9"},
    {"\xE5\x65", "\xE6\x97\xA5"},
    {std::string("\x3D\xD8\x00\xDE", 4), "\xF0\x9F\x98\x80"},
    {std::string("\x3D\xD8" "A\0", 4), "\xFF" "A"},
    {std::string("\x00\xDE\x3D\xD8\x00\xDE", 6), "\xFF\xF0\x9F\x98\x80"},
    {std::string("\x3D\xD8\x3D\xD8\x00\xDE", 6), "\xFF\xF0\x9F\x98\x80"},
    {"\x3D\xD8", "\xFF"},
    {std::string("A\0B", 3), "A\xFF"},
    {std::string("\0\0", 2), std::string("\0", 1)},
    {"\xFF\xFF", "\xEF\xBF\xBF"},
};

std::string Swapped(const std::string& bytes) {
    std::string swapped = bytes;
    // `i + 1 < size` leaves a trailing odd byte where it is.
    for (size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
    return swapped;
}

// Converts `bytes` split into pieces of `piece` bytes; checks the bound of each.
std::string Utf8InPieces(const std::string& bytes, bool bigEndian, size_t piece) {
    // The state carries half a unit or a high surrogate from one piece into the next. It starts
    // zeroed.
    Utf16State state = {};
    std::string utf8;
    for (size_t at = 0; at < bytes.size(); at += piece) {
        // The last piece may be short; for example, 5 bytes in pieces of 2 go as 2, 2 and 1.
        const size_t count = bytes.size() - at < piece ? bytes.size() - at : piece;
        char out[64];
        const size_t n = Utf8FromUtf16(reinterpret_cast<const unsigned char*>(bytes.data() + at), count, bigEndian,
                                       state, out);
        // Each call must stay within the bound the caller sizes its buffer by, not just the total.
        EXPECT_LE(n, MaxUtf8FromUtf16(count));
        utf8.append(out, n);
    }
    char out[2];
    // Flushes what the state still holds at the end. For example, a lone high surrogate gives the
    // final 0xFF.
    utf8.append(out, FinishUtf16(state, out));
    return utf8;
}

TEST(ToolInputText, Utf16InEveryCut) {
    for (const Utf16Case& c : Utf16Cases) {
        for (const bool bigEndian : {false, true}) {
            const std::string bytes = bigEndian ? Swapped(c.bytes) : c.bytes;
            // Pieces run from 1, which cuts between every byte, up to one more than the length, so
            // one call takes the whole input with room to spare.
            for (size_t piece = 1; piece <= bytes.size() + 1; ++piece) {
                SCOPED_TRACE(::testing::PrintToString(bytes) + (bigEndian ? " big-endian" : "") + " in pieces of " +
                             std::to_string(piece));
                EXPECT_EQ(Utf8InPieces(bytes, bigEndian, piece), c.utf8);
            }
        }
    }
}

struct InputCase {
    std::string bytes;
    std::string utf8;
    Encoding encoding;
};

// Only the first mark is removed; a second UTF-8 mark passes through as text. A cut mark 0xEF 0xBB
// is handed on unchanged. A big-endian input with a dangling byte ends in 0xFF.
const InputCase InputCases[] = {
    {"", "", Encoding::Utf8},
    {"2024-03-05\n", "2024-03-05\n", Encoding::Utf8},
    {"\xEF\xBB\xBF" "2024-03-05\r\n", "2024-03-05\r\n", Encoding::Utf8},
    {"\xEF\xBB\xBF", "", Encoding::Utf8},
    {"\xEF\xBB", "\xEF\xBB", Encoding::Utf8},
    {"\xEF\xBB\xBF\xEF\xBB\xBF" "x", "\xEF\xBB\xBF" "x", Encoding::Utf8},
    {"\xFF", "\xFF", Encoding::Utf8},
    {std::string("\xFF\xFE" "2\0" "4\0\n\0\x3D\xD8\x00\xDE", 12), "24\n\xF0\x9F\x98\x80", Encoding::Utf16LittleEndian},
    {std::string("\xFE\xFF\0" "2\0" "4\0\n\xD8\x3D\xDE\x00", 12), "24\n\xF0\x9F\x98\x80", Encoding::Utf16BigEndian},
    {"\xFF\xFE", "", Encoding::Utf16LittleEndian},
    {std::string("\xFE\xFF\0" "2\0", 5), "2\xFF", Encoding::Utf16BigEndian},
};

// The whole text read through InputText, in reads of `capacity` from an input
// that gives `chunk` bytes at a time.
std::string ReadAll(InputText& text, size_t capacity, std::u16string& error) {
    std::string all;
    std::vector<char> bytes(capacity);
    for (;;) {
        // 0 ends the text, and a negative count is a failed read. The "<failed>" marker lets
        // callers see that the failure reached them after any text read before it.
        const long n = text.Read(bytes.data(), capacity, error);
        if (n <= 0) {
            if (n < 0) all += "<failed>";
            return all;
        }
        // Checks that converting never hands back more than was asked for, even when UTF-16 grows
        // into longer UTF-8.
        EXPECT_LE(size_t(n), capacity);
        all.append(bytes.data(), size_t(n));
    }
}

TEST(ToolInputText, ReadInEverySize) {
    for (const InputCase& c : InputCases) {
        // Small chunks cut marks, units and surrogate pairs at different places; 1000 hands each
        // whole input over in one read.
        for (const size_t chunk : {size_t(1), size_t(2), size_t(3), size_t(5), size_t(1000)}) {
            for (const size_t capacity : {InputText::MinReadCapacity, size_t(10), size_t(4096)}) {
                SCOPED_TRACE(::testing::PrintToString(c.bytes) + " in chunks of " + std::to_string(chunk) +
                             ", reads of " + std::to_string(capacity));
                // `failAt` keeps its default, so these inputs never fail.
                Script script{c.bytes, chunk};
                // ReadInput casts the handle back to this Script.
                system::Input input{reinterpret_cast<intptr_t>(&script), false, false};
                InputText text(input);
                std::u16string error;
                EXPECT_EQ(ReadAll(text, capacity, error), c.utf8);
                EXPECT_EQ(text.TextEncoding(), c.encoding);
                EXPECT_TRUE(error.empty());
            }
        }
    }
}

// A failed read is handed on, whether it comes while the mark is looked for or
// in the middle of UTF-16.
TEST(ToolInputText, FailedRead) {
    // Holds the 0xFF 0xFE mark and two UTF-16 units, 6 bytes in all. With `failAt` 0 nothing is
    // read. At 1 only the first mark byte is seen, which leaves it undecided. At 4 the mark and
    // one unit have gone, so the failure comes mid-conversion.
    const std::string utf16 = std::string("\xFF\xFE" "2\0" "4\0", 6);
    for (const size_t failAt : {size_t(0), size_t(1), size_t(4)}) {
        SCOPED_TRACE(failAt);
        Script script{utf16, 1, failAt};
        system::Input input{reinterpret_cast<intptr_t>(&script), false, false};
        InputText text(input);
        std::u16string error;
        const std::string read = ReadAll(text, 64, error);
        // Text converted before the failure may come first, so only the last 8 bytes are compared.
        EXPECT_EQ(read.substr(read.size() - 8), "<failed>");
        EXPECT_EQ(error, u"the disk went away");
    }
}

}  // namespace
}  // namespace horalux::tool
