// Fuzz target for the C interface's formats read once: a writer writes what the
// call that reads its format each time writes, a column of instants holds each
// one's result, a reader reads what horalux_read reads, and a timestamp found in
// a text lies inside it and is what the reader reads there. Buffers have exactly
// the capacity the calls are told.
//
// Input: one selector byte (bits 0-1: an instant, fields, a column, a reading
// and a search; bit 2: the second context; bits 4-7: the capacity), eight bytes
// of seconds, then the text, a NUL byte, and the format.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "horalux.h"

namespace {

// Aborts rather than returning, so that libFuzzer records the input as a crash, with the reason on
// standard error.
void Fail(const char* what) {
    std::fprintf(stderr, "prepared fuzzer: %s\n", what);
    std::abort();
}

// Both contexts are opened once, on the first call, and kept for the whole run; if either open
// failed, every later input aborts here.
horalux_context* Context(bool second) {
    static horalux_context* const contexts[2] = {horalux_open("Europe/Paris", "C", nullptr),
                                                 horalux_open("America/New_York", "C.UTF-8", nullptr)};
    if (contexts[second] == nullptr) Fail("a context could not be made");
    return contexts[second];
}

// Indexed by the selector's top four bits; entry 0 makes Run pass a null buffer.
constexpr size_t Capacities[16] = {0, 1, 2, 5, 11, 20, 31, 64, 100, 256, 1024, 8191, 8192, 24574, 24576, 32768};

// The results of one write: its status, its text and message.
struct Written {
    horalux_status status;
    std::string text;
    std::string message;
};

// The text is kept only on HORALUX_OK, so two failed writes are compared by status and message
// alone.
Written Result(horalux_status status, const char* result, size_t length, const horalux_error& error) {
    if (status != error.status) Fail("a status other than the error's");
    return Written{status, status == HORALUX_OK ? std::string(result, length) : std::string(), error.message};
}

void Same(const Written& a, const Written& b, const char* what) {
    if (a.status != b.status || a.text != b.text || a.message != b.message) Fail(what);
}

void Run(uint8_t selector, int64_t seconds, const std::string& text, const std::string& format) {
    horalux_context* const context = Context((selector & 4) != 0);
    const size_t capacity = Capacities[selector >> 4];
    // At least one unit is allocated even at capacity 0, but out is then null, so such a call is
    // given no buffer at all.
    std::unique_ptr<char[]> buffer(new char[capacity == 0 ? 1 : capacity]);
    char* const out = capacity == 0 ? nullptr : buffer.get();
    // Taken from the seconds' bits as unsigned, so it always lies in 0 to 999999999: seconds of -1
    // give 18446744073709551615 % 1000000000 = 709551615.
    const int32_t nanoseconds = int32_t(uint64_t(seconds) % 1000000000u);
    horalux_error error;
    horalux_error once;
    size_t length = 0;
    size_t onceLength = 0;
    // The one-off call writes here with the table's largest capacity, so it succeeds wherever the
    // writer's smaller buffer is refused for length alone.
    static char whole[32768];
    switch (selector & 3) {
        case 0: {
            horalux_writer* writer = horalux_prepare_writer(context, format.c_str(), &error);
            // A format that cannot be prepared ends the input with no check.
            if (writer == nullptr) return;
            const horalux_status s =
                horalux_writer_instant(writer, seconds, nanoseconds, out, capacity, &length, &error);
            const horalux_status t = horalux_write_instant(context, seconds, nanoseconds, format.c_str(), whole,
                                                          sizeof whole, &onceLength, &once);
            // A refusal must come from length alone: the one-off call succeeds, both report the
            // same length, and needed counts the terminator, e.g. 40 units need 41.
            if (s == HORALUX_BUFFER_TOO_SMALL) {
                if (t != HORALUX_OK || length != onceLength || error.needed != onceLength + 1) {
                    Fail("a refusal that says another length");
                }
            } else {
                Same(Result(s, out, length, error), Result(t, whole, onceLength, once), "a writer writes otherwise");
            }
            horalux_writer_free(writer);
            return;
        }
        case 1: {
            // A column of three instants, one of them NaT, in any unit.
            horalux_writer* writer = horalux_prepare_writer(context, format.c_str(), &error);
            if (writer == nullptr) return;
            const int32_t units[4] = {HORALUX_SECONDS, HORALUX_MILLISECONDS, HORALUX_MICROSECONDS, HORALUX_NANOSECONDS};
            // Bit 3 picks nanoseconds; otherwise seconds % 3 picks among the first three, e.g.
            // seconds 5 gives index 2, microseconds.
            const int32_t unit = units[(selector >> 3) & 1 ? 3 : uint64_t(seconds) % 3];
            const int64_t values[3] = {seconds, INT64_MIN, seconds / 7};
            // One slot more than values, so value i's text lies between offsets[i] and offsets[i +
            // 1]; done starts at 99 so a call that never sets it fails the count check.
            int64_t offsets[4] = {0, -1, -1, -1};
            size_t done = 99;
            const horalux_status s =
                horalux_writer_instants(writer, values, 3, unit, out, capacity, offsets, &done, &error);
            if (s != error.status || done > 3 || (s == HORALUX_OK && done != 3)) Fail("a column that ends otherwise");
            // Only the first done slices are checked: none may run backwards or past the capacity.
            for (size_t i = 0; i < done; ++i) {
                if (offsets[i + 1] < offsets[i] || size_t(offsets[i + 1]) > capacity) Fail("an offset outside the data");
            }
            horalux_writer_free(writer);
            return;
        }
        case 2: {
            const char* formats[2] = {format.c_str(), "%F %T"};
            horalux_reader* reader = horalux_prepare_reader(context, formats, 2, &error);
            if (reader == nullptr) return;
            horalux_moment moment;
            horalux_moment onceMoment;
            // horalux_reader_read below gets no reference, so its result is compared with
            // horalux_read only when the reader reports no dependence on one.
            const bool clockFree = (horalux_reader_depends(reader) & HORALUX_DEPENDS_ON_REFERENCE) == 0;
            const horalux_status s = horalux_reader_read(reader, text.data(), text.size(), nullptr, &moment, &error);
            if (text.find('\0') == std::string::npos && clockFree) {
                const horalux_status t = horalux_read(context, text.c_str(), formats, 2, &onceMoment, &once);
                if (s != t || (s == HORALUX_OK && (moment.seconds != onceMoment.seconds ||
                                                   moment.nanoseconds != onceMoment.nanoseconds))) {
                    Fail("a reader reads otherwise");
                }
                // On failure, the message and caret must match as well as the status.
                if (s != HORALUX_OK && (std::strcmp(error.message, once.message) != 0 || error.caret != once.caret)) {
                    Fail("a reader fails otherwise");
                }
            }
            if (s == HORALUX_OK && (moment.nanoseconds < 0 || moment.nanoseconds > 999999999)) {
                Fail("a moment out of its ranges");
            }
            horalux_reader_free(reader);
            return;
        }
        default: {
            const char* formats[1] = {format.c_str()};
            horalux_reader* reader = horalux_prepare_reader(context, formats, 1, &error);
            if (reader == nullptr) return;
            horalux_moment reference{};
            // C++ % keeps the dividend's sign, so the reference stays within ±253402300798; e.g.
            // 253402300800 gives 1.
            reference.seconds = seconds % 253402300799;
            size_t start = 0;
            size_t end = 0;
            horalux_moment found;
            const horalux_status s =
                horalux_reader_find(reader, text.data(), text.size(), &reference, &start, &end, &found, &error);
            if (s == HORALUX_OK) {
                // A match must be non-empty and end within the text.
                if (start >= end || end > text.size()) Fail("a match outside the text");
                // Where it was found, the reader reads it.
                horalux_moment moment;
                // Only the seconds are compared; the nanoseconds of the two readings are not.
                if (horalux_reader_read(reader, text.data() + start, end - start, &reference, &moment, &error) !=
                        HORALUX_OK ||
                    moment.seconds != found.seconds) {
                    Fail("a match that does not read alone");
                }
            } else if (s != HORALUX_NOT_FOUND && s != HORALUX_BAD_ARGUMENT && s != HORALUX_BAD_MOMENT) {
                Fail("a search that fails otherwise");
            }
            horalux_reader_free(reader);
            return;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Fewer than nine bytes cannot hold the selector and the seconds.
    if (size < 9) return 0;
    int64_t seconds = 0;
    // Copied in host byte order, from the bytes just after the selector.
    std::memcpy(&seconds, data + 1, sizeof seconds);
    const char* rest = reinterpret_cast<const char*>(data + 9);
    const size_t restSize = size - 9;
    const char* split = static_cast<const char*>(std::memchr(rest, 0, restSize));
    const std::string text(rest, split != nullptr ? size_t(split - rest) : restSize);
    // Without a NUL the whole rest is text, and the format is "%F %T".
    const std::string format = split != nullptr ? std::string(split + 1, restSize - text.size() - 1) : "%F %T";
    // The format part may hold further NULs; it is cut at its first, since the calls read it
    // through c_str.
    Run(data[0], seconds, text, format.substr(0, format.find('\0')));
    return 0;
}
