// The message texts of argument errors and the writer that fills in their values.
#include "calendar/errors.h"

#include "horalux/numbers.h"
#include "horalux/types.h"


namespace horalux {
namespace {

// The text of each message, by Message. "%u" writes the next value as an unsigned
// number, "%02u" with at least two digits, "%+d" as a signed number that always
// shows its sign; "\n" ends a line before the next one. Only these constant texts
// are ever read as patterns.
constexpr const char16_t* MessageTexts[] = {
    u"",
    u"Missing date and time",
    u"Syntax error (expected a comma)",
    u"Missing format string",
    u"Syntax error (expected the end of the date and time)",
    u"Bad year",
    u"Year must be %u - %u: %u",
    u"Syntax error (expected a hyphen)",
    u"Bad month",
    u"Month must be 1 - 12: %u",
    u"Bad day",
    u"Day must be 1 - %u: %u",
    u"Bad week number",
    u"Week number must be 1 - %u: %u",
    u"Bad day number",
    u"Day number must be 1 - 7: %u",
    u"Date out of range: %u-W%02u-%u \n   (Calendar year would be %u)",
    u"Day number is 1 - %u: %u",
    u"Bad date offset",
    u"Date out of range: %+d",
    u"Bad hour",
    u"Hour must be 0 - 23: %u",
    u"Syntax error (expected a colon)",
    u"Bad minute",
    u"Minute must be 0 - 59: %u",
    u"Bad second",
    u"Second must be 0 - 59: %u",
    u"No such local time: %u-%02u-%02u %02u:%02u (the clocks skip it)",
};
static_assert(sizeof MessageTexts / sizeof MessageTexts[0] == size_t(Message::SkippedLocalTime) + 1,
              "one text for each message");

constexpr size_t MaxLineEnd = 8;

// Appends to the message, never past its capacity.
struct MessageWriter {
    char16_t* text;
    size_t length;

    void Put(char16_t unit) {
        if (length + 1 < MessageCapacity) text[length++] = unit;
    }
    // Every value of a message fits 32 bits: a field read as one, or the
    // magnitude of a signed 32-bit day offset.
    void PutNumber(uint32_t value, unsigned width) {
        NumberText number;
        MakeNumberText(value, width, u'0', number);
        for (size_t i = 0; i < number.length; ++i) Put(number.units[i]);
    }
};

}  // namespace

size_t WriteMessageText(const ArgumentError& error, const char16_t* lineEnd, char16_t (&text)[MessageCapacity]) {
    MessageWriter out{text, 0};
    const size_t index = size_t(error.message);
    const char16_t* pattern = index < sizeof MessageTexts / sizeof MessageTexts[0] ? MessageTexts[index] : u"";
    size_t next = 0;  // the next value to write
    auto endLine = [&] {
        for (size_t i = 0; i < MaxLineEnd && lineEnd[i] != 0; ++i) out.Put(lineEnd[i]);
    };
    for (const char16_t* p = pattern; *p != 0; ++p) {
        if (*p == u'\n') {
            endLine();
            continue;
        }
        if (*p != u'%') {
            out.Put(*p);
            continue;
        }
        const int64_t value = next < MaxMessageValues ? error.values[next] : 0;
        ++next;
        if (p[1] == u'+') {  // "%+d"
            out.Put(value < 0 ? u'-' : u'+');
            out.PutNumber(uint32_t(value < 0 ? -value : value), 0);
            p += 2;
        } else if (p[1] == u'0') {  // "%02u"
            out.PutNumber(uint32_t(value), 2);
            p += 3;
        } else {  // "%u"
            out.PutNumber(uint32_t(value), 0);
            p += 1;
        }
    }
    endLine();
    text[out.length] = 0;
    return out.length;
}

size_t WriteTooLongText(const char16_t* what, char16_t (&text)[MessageCapacity]) {
    MessageWriter out{text, 0};
    for (const char16_t* p = what; *p != 0; ++p) out.Put(*p);
    for (const char16_t* p = u" is longer than "; *p != 0; ++p) out.Put(*p);
    out.PutNumber(uint32_t(ResultCapacity - 1), 0);  // the units before the buffer's NUL
    for (const char16_t* p = u" UTF-16 units"; *p != 0; ++p) out.Put(*p);
    text[out.length] = 0;
    return out.length;
}

}  // namespace horalux
