// Fuzz target for the C interface: a write or a reading of any text with any
// format, through the UTF-8 face or the UTF-16 one, into a result buffer of
// exactly the capacity the call is told, in contexts of real zones. A result
// must fit with its terminator, a refused one must say what it needs, and a
// caret must stand inside the text it names.
//
// Input: one selector byte (bits 0-1: write_text, call, read, write_instant;
// bit 2: the UTF-16 face; bit 3: the second context; bits 4-7: the capacity,
// from 0 to beyond the longest result), then the text, a NUL byte, and the
// format (for write_instant, the text's first eight bytes are the seconds). The
// UTF-16 face reads each part as little-endian units.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "horalux.h"

namespace {

void Fail(const char* what) {
    std::fprintf(stderr, "library fuzzer: %s\n", what);
    std::abort();
}

horalux_context* Context(bool second) {
    static horalux_context* const contexts[2] = {horalux_open("Europe/Paris", "C", nullptr),
                                                 horalux_open("America/St_Johns", "C.UTF-8", nullptr)};
    if (contexts[second] == nullptr) Fail("a context could not be made");
    return contexts[second];
}

// Capacities that reach every edge: none, one, small, around common lengths,
// and around the longest result in either face.
constexpr size_t Capacities[16] = {0, 1, 2, 5, 11, 20, 31, 64, 100, 256, 1024, 8191, 8192, 24574, 24576, 32768};

// A text that ends at its first NUL, in an allocation of exactly its units.
template <typename Unit>
std::unique_ptr<Unit[]> Text(const uint8_t* bytes, size_t size, size_t& length) {
    const size_t width = sizeof(Unit);
    length = size / width;
    std::unique_ptr<Unit[]> text(new Unit[length + 1]);
    for (size_t i = 0; i < length; ++i) {
        text[i] = width == 1 ? Unit(bytes[i]) : Unit(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        if (text[i] == 0) {
            length = i;
            break;
        }
    }
    text[length] = 0;
    return text;
}

template <typename Unit>
void Check(horalux_status status, const horalux_error& error, const Unit* result, size_t capacity, size_t length,
           size_t textLength, size_t formatLength) {
    if (status != error.status) Fail("a status other than the error's");
    if (std::memchr(error.message, 0, sizeof error.message) == nullptr) Fail("an unterminated message");
    if (status == HORALUX_OK) {
        if (length >= capacity || result[length] != 0) Fail("a result without its terminator");
        if (error.message[0] != 0) Fail("a message on success");
        return;
    }
    if (error.message[0] == 0) Fail("an error without a message");
    if (status == HORALUX_BUFFER_TOO_SMALL && error.needed <= capacity) Fail("a refusal of a result that fits");
    if (error.caret == -1) return;
    const size_t within = error.place == HORALUX_AT_TEXT ? textLength : formatLength;
    if (error.place == HORALUX_AT_NOTHING || error.caret < 0 || size_t(error.caret) > within) {
        Fail("a caret outside its text");
    }
}

template <typename Unit>
void Run(uint8_t selector, const uint8_t* data, size_t size) {
    const uint8_t* split = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t textBytes = split != nullptr ? size_t(split - data) : size;
    size_t textLength = 0;
    size_t formatLength = 0;
    const auto text = Text<Unit>(data, textBytes, textLength);
    const auto format = split != nullptr ? Text<Unit>(split + 1, size - textBytes - 1, formatLength)
                                         : Text<Unit>(data, 0, formatLength);
    const size_t capacity = Capacities[selector >> 4];
    std::unique_ptr<Unit[]> result(new Unit[capacity == 0 ? 1 : capacity]);
    Unit* const out = capacity == 0 ? nullptr : result.get();
    horalux_context* const context = Context((selector & 8) != 0);
    horalux_error error;
    size_t length = 0;
    horalux_status status = HORALUX_OK;
    constexpr bool wide = sizeof(Unit) == 2;
    switch (selector & 3) {
        case 0:
            if constexpr (wide) {
                status = horalux_write_text_utf16(context, text.get(), format.get(), out, capacity, &length, &error);
            } else {
                status = horalux_write_text(context, text.get(), format.get(), out, capacity, &length, &error);
            }
            break;
        case 1:
            if constexpr (wide) {
                status = horalux_call_utf16(context, text.get(), out, capacity, &length, &error);
            } else {
                status = horalux_call(context, text.get(), out, capacity, &length, &error);
            }
            break;
        case 2: {
            const Unit* formats[2] = {format.get(), format.get()};
            horalux_moment moment;
            if constexpr (wide) {
                status = horalux_read_utf16(context, text.get(), formats, formatLength % 3, &moment, &error);
            } else {
                status = horalux_read(context, text.get(), formats, formatLength % 3, &moment, &error);
            }
            // A reading writes no result; its caret may stand in an input format.
            if (status == HORALUX_OK && (moment.nanoseconds < 0 || moment.nanoseconds > 999999999)) {
                Fail("a moment out of its ranges");
            }
            if (error.place == HORALUX_AT_INPUT_FORMAT && (error.input_format < 0 || error.input_format > 1)) {
                Fail("an input format that was not given");
            }
            if (status != HORALUX_OK) Check<Unit>(status, error, nullptr, 0, 0, textLength, formatLength);
            return;
        }
        default: {
            int64_t seconds = 0;
            std::memcpy(&seconds, data, textBytes < sizeof seconds ? textBytes : sizeof seconds);
            const int32_t nanoseconds = int32_t(uint32_t(selector) * 7919u % 1000000000u);
            if constexpr (wide) {
                status = horalux_write_instant_utf16(context, seconds, nanoseconds, format.get(), out, capacity,
                                                     &length, &error);
            } else {
                status = horalux_write_instant(context, seconds, nanoseconds, format.get(), out, capacity, &length,
                                               &error);
            }
            break;
        }
    }
    Check<Unit>(status, error, out, capacity, length, textLength, formatLength);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    if (data[0] & 4) {
        Run<uint16_t>(data[0], data + 1, size - 1);
    } else {
        Run<char>(data[0], data + 1, size - 1);
    }
    return 0;
}
