// The message texts of argument errors and the writer that fills in their values.
#include "calendar/errors.h"

#include "horalux/numbers.h"
#include "horalux/text.h"
#include "horalux/types.h"


namespace horalux {
namespace {

// The text of each message, by Message. "%u" writes the next value as an unsigned
// number, "%02u" with at least two digits, "%+d" as a signed number that always
// shows its sign, "%d" as a signed number; "%c" as a character, quoted when it
// is printable ASCII and as U+XXXX otherwise, "%k" a conversion character of
// the tables, unquoted; "%W" as the English name of a day of
// the week, 0 = Sunday; "%%" writes a percent sign, "\n" ends a line before the
// next one. Only these constant texts are ever read as patterns.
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
    // Only a front end that reads texts with input formats gives the messages
    // from here on.
    u"Expected %c",
    u"Expected a number for %%%k",
    u"%%%k must be %u - %u: %u",
    u"Expected a Roman numeral for %%%k",
    u"Expected an ordinal suffix: st, nd, rd or th",
    u"Expected a day name",
    u"Expected a month name",
    u"Expected the AM or PM designator",
    u"Expected an offset from UTC: +hhmm, +hh:mm or Z",
    u"Zone abbreviations are ambiguous: give an offset, UTC, GMT or Z",
    u"Expected a military zone letter",
    u"Expected a weekday letter: U, M, T, W, R, F or S",
    u"%W does not match the date: %u-%02u-%02u is a %W",
    u"%%%k reads %u, but the date and time read give %u",
    u"Date out of range: the years are %u - %u",
    u"Bad seconds since 1970",
    u"Seconds since 1970 must be %d - %d: %d",
    u"The input format is empty",
    u"The input format ends inside a conversion",
    u"The locale's picture for %%%k cannot be read back",
};
static_assert(sizeof MessageTexts / sizeof MessageTexts[0] == size_t(Message::UnreadablePicture) + 1,
              "one text for each message");

constexpr size_t MaxLineEnd = 8;

// Appends to the message, never past its capacity.
struct MessageWriter {
    char16_t* text;
    size_t length;

    void Put(char16_t unit) {
        if (length + 1 < MessageCapacity) text[length++] = unit;
    }
    void PutText(const char16_t* text) {
        for (; *text != 0; ++text) Put(*text);
    }
    // Every unsigned value of a message fits 32 bits: a field read as one.
    void PutNumber(uint32_t value, unsigned width) {
        NumberText number;
        MakeNumberText(value, width, u'0', number);
        for (size_t i = 0; i < number.length; ++i) Put(number.units[i]);
    }
    void PutSigned(int64_t value, bool plus) {
        if (plus && value >= 0) Put(u'+');
        WideNumberText number;
        MakeWideNumberText(value, number);
        for (size_t i = 0; i < number.length; ++i) Put(number.units[i]);
    }
    // A character of the text or of a format, quoted, as U+XXXX unless it is
    // printable ASCII, so that no control, invisible or bidirectional character
    // of outside text reaches the message; unquoted (`quoted` false) for a
    // conversion character of the language's own tables.
    void PutCharacter(int64_t value, bool quoted = true) {
        const char32_t c = value < 0 || value > 0x10FFFF ? char32_t(0xFFFD) : char32_t(value);
        const bool printable = quoted ? c > 0x20 && c < 0x7F
                                      : c > 0x20 && (c < 0x7F || c > 0xA0) && (c < 0xD800 || c > 0xDFFF);
        if (!printable) {
            // Four hexadecimal digits, or as many as a code point beyond them takes.
            PutText(u"U+");
            const int first = c > 0xFFFFF ? 20 : c > 0xFFFF ? 16 : 12;
            for (int shift = first; shift >= 0; shift -= 4) Put(u"0123456789ABCDEF"[(c >> shift) & 0xF]);
            return;
        }
        if (quoted) Put(u'"');
        if (c <= 0xFFFF) {
            Put(char16_t(c));
        } else if (length + 2 < MessageCapacity) {  // a pair whole or not at all
            Put(HighSurrogate(c));
            Put(LowSurrogate(c));
        }
        if (quoted) Put(u'"');
    }
};

constexpr const char16_t* EnglishDayNames[7] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                                u"Thursday", u"Friday", u"Saturday"};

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
        if (p[1] == u'%') {
            out.Put(u'%');
            ++p;
            continue;
        }
        const int64_t value = next < MaxMessageValues ? error.values[next] : 0;
        ++next;
        switch (p[1]) {
            case u'+': out.PutSigned(value, true); p += 2; break;    // "%+d"
            case u'0': out.PutNumber(uint32_t(value), 2); p += 3; break;  // "%02u"
            case u'd': out.PutSigned(value, false); p += 1; break;
            case u'c': out.PutCharacter(value); p += 1; break;
            case u'k': out.PutCharacter(value, false); p += 1; break;
            case u'W': out.PutText(EnglishDayNames[uint64_t(value) % 7]); p += 1; break;
            default: out.PutNumber(uint32_t(value), 0); p += 1; break;  // "%u"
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
