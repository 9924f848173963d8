/*
 * Turns the bytes of an input into UTF-8 for the line reader. InputText::Read first fills `raw_`
 * until ReadInputStart can decide the encoding from a leading mark. A UTF-8 input is passed on
 * after its mark is skipped. A UTF-16 input goes through Utf8FromUtf16 in chunks sized to the
 * caller's room, with Utf16State carrying a split byte or a waiting high surrogate from one chunk
 * to the next. At the end, FinishUtf16 turns what still waits into InvalidByte.
 */
#include "tool/input_text.h"

#include "horalux/text.h"
#include "horalux/utf8.h"

namespace horalux::tool {
namespace {

struct ByteOrderMark {
    unsigned char bytes[3];
    size_t length;
    Encoding encoding;
};

// The first bytes of the two UTF-16 marks differ, so at most one of them can match any input.
constexpr ByteOrderMark Marks[] = {
    {{0xEF, 0xBB, 0xBF}, 3, Encoding::Utf8},
    {{0xFF, 0xFE}, 2, Encoding::Utf16LittleEndian},
    {{0xFE, 0xFF}, 2, Encoding::Utf16BigEndian},
};

// Writes one code point as UTF-8; returns the number of bytes.
size_t PutCodePoint(char32_t cp, char* out) {
    char encoded[4];
    const int n = EncodeUtf8(cp, encoded);
    for (int i = 0; i < n; ++i) out[i] = encoded[i];
    return size_t(n);
}

// Writes the UTF-8 of one unit of UTF-16, with a high surrogate that waits.
size_t PutUnit(char16_t unit, Utf16State& state, char* out) {
    size_t n = 0;
    // A waiting high surrogate with no low half after it becomes InvalidByte, and the current unit
    // is then handled afresh: a high surrogate followed by 0x0041 writes FF 41.
    if (state.high != 0) {
        if (SurrogateClass(unit) == 2) {
            n = PutCodePoint(CodePointOfPair(state.high, unit), out);
            state.high = 0;
            return n;
        }
        out[n++] = InvalidByte;
        state.high = 0;
    }
    switch (SurrogateClass(unit)) {
        case 1: state.high = unit; return n;
        // A low half with no high half waiting before it is lone.
        case 2: out[n++] = InvalidByte; return n;
        default: return n + PutCodePoint(unit, out + n);
    }
}

}  // namespace

InputStart ReadInputStart(const unsigned char* bytes, size_t count, bool atEnd) {
    for (const ByteOrderMark& mark : Marks) {
        size_t same = 0;
        while (same < count && same < mark.length && bytes[same] == mark.bytes[same]) ++same;
        if (same == mark.length) return {true, mark.encoding, mark.length};
        if (same == count && !atEnd) return {false, Encoding::Utf8, 0};
    }
    // No mark matched: UTF-8 with nothing to skip, which also covers an empty input at its end.
    return {true, Encoding::Utf8, 0};
}

size_t Utf8FromUtf16(const unsigned char* bytes, size_t count, bool bigEndian, Utf16State& state, char* out) {
    size_t n = 0;
    for (size_t i = 0; i < count; ++i) {
        // The first byte of a unit waits in `state`, so a unit split across two calls is still
        // paired.
        if (!state.oddByte) {
            state.oddByte = true;
            state.byte = bytes[i];
            continue;
        }
        state.oddByte = false;
        const unsigned first = state.byte;
        const unsigned second = bytes[i];
        // Little-endian 41 00 and big-endian 00 41 both give the unit 0x0041.
        const char16_t unit = char16_t(bigEndian ? (first << 8 | second) : (second << 8 | first));
        n += PutUnit(unit, state, out + n);
    }
    return n;
}

size_t FinishUtf16(Utf16State& state, char* out) {
    size_t n = 0;
    if (state.high != 0) out[n++] = InvalidByte;
    if (state.oddByte) out[n++] = InvalidByte;
    // Clearing the state makes a second call write nothing.
    state = {};
    return n;
}

bool InputText::Fill(std::u16string& error) {
    const long n = system::ReadInput(input_, reinterpret_cast<char*>(raw_ + end_), Capacity - end_, error);
    if (n < 0) return false;
    // A read of zero bytes marks the end of the input.
    if (n == 0) atEnd_ = true;
    end_ += size_t(n);
    return true;
}

long InputText::Read(char* bytes, size_t capacity, std::u16string& error) {
    // Each pass that cannot yet decide reads more bytes, until a mark is found, ruled out or the
    // input ends.
    while (!decided_) {
        const InputStart start = ReadInputStart(raw_, end_, atEnd_);
        if (start.decided) {
            decided_ = true;
            encoding_ = start.encoding;
            begin_ = start.markLength;
        } else if (!Fill(error)) {
            return -1;
        }
    }
    if (encoding_ == Encoding::Utf8) {
        // The bytes read to find the mark, then straight from the input.
        if (begin_ < end_) {
            const size_t n = end_ - begin_ < capacity ? end_ - begin_ : capacity;
            for (size_t i = 0; i < n; ++i) bytes[i] = char(raw_[begin_ + i]);
            begin_ += n;
            return long(n);
        }
        // Once the buffered bytes are used up, UTF-8 is read straight into the caller's buffer.
        return atEnd_ ? 0 : system::ReadInput(input_, bytes, capacity, error);
    }
    // The most bytes of UTF-16 whose UTF-8 fits `capacity`: an even count, so
    // that MaxUtf8FromUtf16 holds whatever waits.
    const size_t fitting = 2 * ((capacity - 1) / 3 - 1);
    // With the smallest room, 7, fitting is 2*((7-1)/3-1) = 2 bytes, and MaxUtf8FromUtf16(2) = 7
    // fits.
    for (;;) {
        if (begin_ < end_) {
            const size_t count = end_ - begin_ < fitting ? end_ - begin_ : fitting;
            const size_t n = Utf8FromUtf16(raw_ + begin_, count, encoding_ == Encoding::Utf16BigEndian, state_, bytes);
            begin_ += count;
            // A chunk that only fills the state writes nothing; returning 0 here would read as the
            // end.
            if (n > 0) return long(n);
            continue;
        }
        if (atEnd_) {
            // `finished_` lets FinishUtf16 run once; the read after it returns 0.
            if (finished_) return 0;
            finished_ = true;
            return long(FinishUtf16(state_, bytes));
        }
        // All of `raw_` has been used, so the next fill starts at its beginning.
        begin_ = end_ = 0;
        if (!Fill(error)) return -1;
    }
}

}  // namespace horalux::tool
