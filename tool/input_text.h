// The text of an input of -f, handed to the line reader as UTF-8 whatever the
// file holds: a UTF-8 byte-order mark at the start (Notepad writes one) is
// skipped, and an input that starts with a UTF-16 mark (PowerShell 5's `>` and
// Out-File write one) is read as UTF-16 in the order the mark gives.
#pragma once

#include <cstddef>
#include <string>

#include "tool/system.h"

namespace horalux::tool {

enum class Encoding { Utf8, Utf16LittleEndian, Utf16BigEndian };

// What the first bytes of an input say about it. Not `decided` while they could
// still be the beginning of a mark and more may come.
struct InputStart {
    bool decided;
    Encoding encoding;
    size_t markLength;  // bytes of the mark, to be skipped
};
InputStart ReadInputStart(const unsigned char* bytes, size_t count, bool atEnd);

// A byte that UTF-8 never holds. It stands in the UTF-8 made from UTF-16 for
// what is not a character there (a lone surrogate, an odd last byte), so that
// its line is refused as text that is not valid.
constexpr char InvalidByte = char(0xFF);

// UTF-16 that a read has cut: a byte waiting for the other byte of its unit, a
// high surrogate waiting for its low half.
struct Utf16State {
    bool oddByte;
    unsigned char byte;
    char16_t high;  // 0 when none waits
};

// The most UTF-8 bytes that `count` bytes of UTF-16 make, with what the state
// held before them: three for each unit, and the high surrogate that a unit
// after it shows to be lone.
constexpr size_t MaxUtf8FromUtf16(size_t count) { return 3 * (count / 2 + 1) + 1; }

// Turns `count` bytes of UTF-16 into UTF-8 in `out`, which has room for
// MaxUtf8FromUtf16(count) bytes; what is cut at the end waits in `state`.
// Returns the number of bytes written.
size_t Utf8FromUtf16(const unsigned char* bytes, size_t count, bool bigEndian, Utf16State& state, char* out);
// At the end of the input: what `state` still holds, as InvalidByte (0 to 2 bytes).
size_t FinishUtf16(Utf16State& state, char* out);

// The bytes of `input` as UTF-8, with the mark dealt with.
class InputText {
public:
    // The least room a read may be given: one unit of UTF-16 and all that waits.
    static constexpr size_t MinReadCapacity = MaxUtf8FromUtf16(2);

    explicit InputText(system::Input& input) : input_(input) {}

    // Reads up to `capacity` (at least MinReadCapacity) bytes: the count read, 0
    // at the end, -1 after an error described in `error`.
    long Read(char* bytes, size_t capacity, std::u16string& error);

    // The encoding of the input, once the first read has found it.
    Encoding TextEncoding() const { return encoding_; }

private:
    static constexpr size_t Capacity = 1 << 15;

    // Reads from the input into `raw_` after what it holds; false after an error.
    bool Fill(std::u16string& error);

    system::Input& input_;
    bool decided_ = false;
    Encoding encoding_ = Encoding::Utf8;
    bool atEnd_ = false;
    bool finished_ = false;
    Utf16State state_ = {};
    unsigned char raw_[Capacity];
    size_t begin_ = 0;  // the first byte of `raw_` not yet handed on
    size_t end_ = 0;
};

}  // namespace horalux::tool
