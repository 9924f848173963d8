// The C interface of the core: contexts of a zone and a locale, and the writes
// and reads of the horalux tool over them. A context is the only thing made on
// the heap, once, by horalux_open; a call works in buffers on its stack, reads
// the context and the clock, and keeps nothing.
#include "horalux.h"

#include <clocale>
#include <cstring>
#include <initializer_list>
#include <new>

#include "calendar/calendar.h"
#include "calendar/errors.h"
#include "calendar/parser.h"
#include "format/engine.h"
#include "format/reader.h"
#include "horalux/numbers.h"
#include "horalux/platform.h"
#include "horalux/text.h"
#include "horalux/types.h"
#include "horalux/utf8.h"
#include "horalux/version.h"
#include "platform/named_zone.h"
#include "platform/zone.h"

struct horalux_context {
    horalux::platform::NamedZone zone;
    const horalux::platform::NamedLocale* locale;
    horalux::ReadingNames names;
};

namespace horalux {
namespace {

// A text, format or result: the units of the plug-in's host buffer.
constexpr size_t TextCapacity = ResultCapacity;
static_assert(HORALUX_MAX_TEXT_UNITS == TextCapacity - 1, "the header's bound is the core's");
static_assert(HORALUX_MAX_RESULT_UNITS == ResultCapacity - 1, "the header's bound is the core's");
static_assert(sizeof(char16_t) == sizeof(uint16_t), "UTF-16 units are 16 bits");

// Bytes of the longest UTF-8 form of a message of MessageCapacity units.
static_assert(HORALUX_MESSAGE_BYTES > 3 * MessageCapacity, "a message fits in UTF-8");

void ClearError(horalux_error* error) {
    if (error == nullptr) return;
    error->status = HORALUX_OK;
    error->place = HORALUX_AT_NOTHING;
    error->input_format = 0;
    error->reserved = 0;
    error->caret = -1;
    error->needed = 0;
    error->message[0] = 0;
}

// Writes UTF-16 text into the error's message as UTF-8.
void PutMessage(horalux_error& error, const char16_t* text) {
    const char16_t* p = text;
    const char16_t* const end = TextEnd(text);
    size_t n = 0;
    while (p < end) {
        char bytes[4];
        const int count = EncodeUtf8(NextCodePoint(p), bytes);
        if (n + size_t(count) >= HORALUX_MESSAGE_BYTES) break;
        std::memcpy(error.message + n, bytes, size_t(count));
        n += size_t(count);
    }
    error.message[n] = 0;
}

// The message of a fault, its lines joined by line feeds, without the line end
// the tool writes after the last.
void WriteMessage(const ArgumentError& fault, char16_t (&message)[MessageCapacity]) {
    size_t n = WriteMessageText(fault, u"\n", message);
    if (n > 0 && message[n - 1] == u'\n') message[--n] = 0;
}

horalux_status Fail(horalux_error* error, horalux_status status, const char16_t* message) {
    if (error != nullptr) {
        ClearError(error);
        error->status = status;
        PutMessage(*error, message);
    }
    return status;
}

// A message of the library's own, put together from texts and numbers.
struct MessageText {
    char16_t text[MessageCapacity];
    size_t length = 0;

    MessageText() { text[0] = 0; }
    MessageText& operator<<(const char16_t* s) {
        while (*s != 0 && length + 1 < MessageCapacity) text[length++] = *s++;
        text[length] = 0;
        return *this;
    }
    MessageText& operator<<(int64_t value) {
        WideNumberText number;
        MakeWideNumberText(value, number);
        for (size_t i = 0; i < number.length && length + 1 < MessageCapacity; ++i) text[length++] = number.units[i];
        text[length] = 0;
        return *this;
    }
};

// "WHAT must be LOW - HIGH: VALUE", for a field a program gave, in the words of
// the parser's range messages.
horalux_status FailRange(horalux_error* error, const char16_t* what, int64_t low, int64_t high, int64_t value) {
    MessageText message;
    message << what << u" must be " << low << u" - " << high << u": " << value;
    return Fail(error, HORALUX_BAD_MOMENT, message.text);
}

// "WHAT is missing", for a text given as a null pointer.
bool Missing(const char16_t* what, horalux_error* error) {
    MessageText message;
    message << what << u" is missing";
    Fail(error, HORALUX_BAD_ARGUMENT, message.text);
    return false;
}

// The UTF-8 and UTF-16 faces of a call: how its texts become the core's UTF-16,
// how a caret is counted in the caller's units, and how a result is handed over.
struct Utf8 {
    using Unit = char;

    // Decodes `text` into `buffer`; false with the error set when it cannot be.
    static bool Take(const char* text, char16_t (&buffer)[TextCapacity], const char16_t*& units, const char16_t* what,
                     horalux_error* error) {
        if (text == nullptr) return Missing(what, error);
        size_t length = 0;
        const Utf8Status status = DecodeUtf8Text(reinterpret_cast<const unsigned char*>(text), std::strlen(text),
                                                 buffer, TextCapacity, length);
        if (status == Utf8Status::Ok) {
            units = buffer;
            return true;
        }
        char16_t message[MessageCapacity];
        if (status == Utf8Status::TooLong) {
            WriteTooLongText(what, message);
        } else {
            const size_t n = CopyBounded(message, u"invalid UTF-8 in ");
            CopyBounded(message + n, MessageCapacity - n, what);
        }
        Fail(error, HORALUX_BAD_ARGUMENT, message);
        return false;
    }

    // The bytes of the caller's text before the unit `caret` of its decoded copy.
    static int64_t Offset(const char16_t* units, const char16_t* caret) {
        int64_t bytes = 0;
        for (const char16_t* p = units; p < caret; ++p) {
            const char16_t u = *p;
            // A pair is four bytes, two for each of its units.
            bytes += u < 0x80 ? 1 : u < 0x800 ? 2 : (u >= 0xD800 && u < 0xE000) ? 2 : 3;
        }
        return bytes;
    }

    // Hands the result over whole, or says how many bytes it needs. Into a
    // buffer with room for three bytes a unit the text is encoded at once;
    // into a smaller one only once its length is known to fit.
    static horalux_status Give(const char16_t* units, size_t count, char* result, size_t capacity, size_t* length,
                               horalux_error* error) {
        const char16_t* p = units;
        if (result != nullptr && capacity > 3 * count) {
            const size_t bytes = EncodeUtf8Text(p, units + count, units + count, result);
            result[bytes] = 0;
            if (length != nullptr) *length = bytes;
            return HORALUX_OK;
        }
        size_t bytes = 0;
        for (size_t i = 0; i < count; ++i) {
            const char16_t u = units[i];
            if (u < 0x80) {
                bytes += 1;
            } else if (u < 0x800) {
                bytes += 2;
            } else if (u >= 0xD800 && u < 0xDC00 && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
                bytes += 4;
                ++i;
            } else {
                bytes += 3;  // a lone half is written as U+FFFD
            }
        }
        if (result == nullptr || capacity < bytes + 1) return TooSmall(bytes + 1, u"bytes", error, capacity);
        char* out = result;
        while (p < units + count) {
            // A character at a time, each into the exact room counted above.
            const char16_t* const next = p + ((p[0] >= 0xD800 && p[0] < 0xDC00 && p + 1 < units + count) ? 2 : 1);
            char encoded[8];
            const size_t n = EncodeUtf8Text(p, next, units + count, encoded);
            std::memcpy(out, encoded, n);
            out += n;
        }
        result[bytes] = 0;
        if (length != nullptr) *length = bytes;
        return HORALUX_OK;
    }

    static horalux_status TooSmall(size_t needed, const char16_t* unitName, horalux_error* error, size_t capacity);
};

struct Utf16 {
    using Unit = uint16_t;

    // A UTF-16 text is the core's own: any units, as the plug-in takes them.
    static bool Take(const uint16_t* text, char16_t (&buffer)[TextCapacity], const char16_t*& units,
                     const char16_t* what, horalux_error* error) {
        if (text == nullptr) return Missing(what, error);
        size_t n = 0;
        while (n < TextCapacity && text[n] != 0) ++n;
        if (n == TextCapacity) {
            char16_t message[MessageCapacity];
            WriteTooLongText(what, message);
            Fail(error, HORALUX_BAD_ARGUMENT, message);
            return false;
        }
        // Copied as bytes: the caller's units are uint16_t, the core's char16_t.
        std::memcpy(buffer, text, (n + 1) * sizeof(char16_t));
        units = buffer;
        return true;
    }

    static int64_t Offset(const char16_t* units, const char16_t* caret) { return caret - units; }

    static horalux_status Give(const char16_t* units, size_t count, uint16_t* result, size_t capacity,
                               size_t* length, horalux_error* error) {
        if (result == nullptr || capacity < count + 1) return Utf8::TooSmall(count + 1, u"units", error, capacity);
        std::memcpy(result, units, count * sizeof(uint16_t));
        result[count] = 0;
        if (length != nullptr) *length = count;
        return HORALUX_OK;
    }
};

// "the result needs N bytes, its terminator included; the buffer has M".
horalux_status Utf8::TooSmall(size_t needed, const char16_t* unitName, horalux_error* error, size_t capacity) {
    if (error == nullptr) return HORALUX_BUFFER_TOO_SMALL;
    MessageText message;
    message << u"the result needs " << int64_t(needed) << u" " << unitName
            << u", its terminator included; the buffer has " << int64_t(capacity);
    Fail(error, HORALUX_BUFFER_TOO_SMALL, message.text);
    error->needed = needed;
    return HORALUX_BUFFER_TOO_SMALL;
}

// Where a caret may stand: the texts of a call, as decoded, beside the
// caller's own.
struct Echo {
    const char16_t* units;
    horalux_place place;
    int32_t index;
};

// Fills the error of a failed reading: its message and, when the caret stands
// in one of `echoes`, where, in the caller's units.
template <typename Face>
horalux_status FailReading(horalux_error* error, horalux_status status, const ArgumentError& fault,
                           std::initializer_list<Echo> echoes) {
    if (error == nullptr) return status;
    char16_t message[MessageCapacity];
    WriteMessage(fault, message);
    Fail(error, status, message);
    for (const Echo& echo : echoes) {
        if (echo.units == nullptr || fault.echo != echo.units || fault.caret == nullptr) continue;
        error->place = echo.place;
        error->input_format = echo.index;
        error->caret = Face::Offset(echo.units, fault.caret);
        break;
    }
    return status;
}

// The moment now, in UTC and in the context's zone, and the zone in force now.
struct Now {
    ClockReading clock;
    platform::ZoneInForce zone;
};

void ReadNow(const horalux_context& context, Now& now) {
    platform::ReadSystemTime(now.clock.utc);
    now.clock.local = now.clock.utc;
    now.zone = platform::ZoneInForce{platform::ZoneStandard, 0, u"UTC"};
    platform::FindLocalTimeAt(context.zone, SecondsOfDateTime(now.clock.utc), now.clock.utc.millisecond,
                              now.clock.local, now.zone);
}

// The moment now for a date-time text that reads the clock (now, a day
// offset); nullptr, and the clock unread, for any other.
const Now* NowFor(const horalux_context& context, const char16_t* text, Now& now) {
    if (!ReadsTheClock(text)) return nullptr;
    ReadNow(context, now);
    return &now;
}

const ClockReading* ClockOf(const Now* now) { return now != nullptr ? &now->clock : nullptr; }

// Writes `value` through `format` with `zone` in force, or in UTC.
template <typename Face>
horalux_status WriteInZone(const horalux_context& context, const DateTimeValue& value, int32_t utc,
                           const platform::ZoneInForce* zone, const char16_t* format, typename Face::Unit* result,
                           size_t capacity, size_t* length, horalux_error* error) {
    char16_t written[ResultCapacity];
    bool cut = false;
    const int64_t count = FormatDateTime(written, format, value, utc,
                                         WritingRules{EscapedPercent::Once, zone, context.locale}, &cut);
    if (cut) {
        char16_t message[MessageCapacity];
        WriteTooLongText(u"the result", message);
        return Fail(error, HORALUX_RESULT_TOO_LONG, message);
    }
    return Face::Give(written, size_t(count), result, capacity, length, error);
}

// A local value is written with the zone in force at it; `now`, when given,
// tells the zone of the moment now from the instant itself.
template <typename Face>
horalux_status WriteValue(const horalux_context& context, const DateTimeValue& value, int32_t utc, const Now* now,
                          const char16_t* format, typename Face::Unit* result, size_t capacity, size_t* length,
                          horalux_error* error) {
    platform::ZoneInForce found;
    const platform::ZoneInForce* zone = nullptr;
    if (utc == 0) {
        zone = now != nullptr && SameMoment(value, now->clock.local) ? &now->zone
                                                                     : platform::FindZoneAtLocalTime(context.zone,
                                                                                                     value, found);
        if (zone == nullptr) {
            const ArgumentError fault{
                0, Message::SkippedLocalTime, {value.year, value.month, value.day, value.hour, value.minute},
                nullptr, nullptr};
            return FailReading<Face>(error, HORALUX_SKIPPED_TIME, fault, {});
        }
    }
    return WriteInZone<Face>(context, value, utc, zone, format, result, capacity, length, error);
}

horalux_status FailDateRange(horalux_error* error) {
    char16_t message[MessageCapacity];
    WriteMessage(ArgumentError{0, Message::DateRange, {MinYear, MaxYear}, nullptr, nullptr}, message);
    return Fail(error, HORALUX_BAD_MOMENT, message);
}

template <typename Face>
horalux_status WriteInstant(const horalux_context& context, int64_t seconds, uint16_t millisecond,
                            const char16_t* format, typename Face::Unit* result, size_t capacity, size_t* length,
                            horalux_error* error) {
    DateTimeValue local;
    platform::ZoneInForce zone;
    if (!platform::FindLocalTimeAt(context.zone, seconds, millisecond, local, zone)) return FailDateRange(error);
    return WriteInZone<Face>(context, local, 0, &zone, format, result, capacity, length, error);
}

bool Usable(const horalux_context* context, horalux_error* error) {
    if (context != nullptr) return true;
    Fail(error, HORALUX_BAD_ARGUMENT, u"the context is missing");
    return false;
}

template <typename Face>
horalux_status WriteInstantCall(const horalux_context* context, int64_t seconds, int32_t nanoseconds,
                                const typename Face::Unit* formatText, typename Face::Unit* result, size_t capacity,
                                size_t* length, horalux_error* error) {
    ClearError(error);
    if (!Usable(context, error)) return HORALUX_BAD_ARGUMENT;
    if (nanoseconds < 0 || nanoseconds > 999999999) return FailRange(error, u"Nanoseconds", 0, 999999999, nanoseconds);
    char16_t format[TextCapacity];
    const char16_t* f = nullptr;
    if (!Face::Take(formatText, format, f, u"the format", error)) return HORALUX_BAD_ARGUMENT;
    return WriteInstant<Face>(*context, seconds, uint16_t(nanoseconds / 1000000), f, result, capacity, length, error);
}

// The fields of a moment as a value of the calendar, or the error of the first
// field out of its range.
horalux_status TakeFields(const horalux_fields& fields, DateTimeValue& value, horalux_error* error) {
    if (!IsYearInRange(uint32_t(fields.year))) return FailRange(error, u"Year", MinYear, MaxYear, fields.year);
    if (fields.month < 1 || fields.month > 12) return FailRange(error, u"Month", 1, 12, fields.month);
    const int32_t days = DaysInMonth[fields.month][IsLeapYear(fields.year)];
    if (fields.day < 1 || fields.day > days) return FailRange(error, u"Day", 1, days, fields.day);
    if (fields.hour < 0 || fields.hour > 23) return FailRange(error, u"Hour", 0, 23, fields.hour);
    if (fields.minute < 0 || fields.minute > 59) return FailRange(error, u"Minute", 0, 59, fields.minute);
    if (fields.second < 0 || fields.second > 59) return FailRange(error, u"Second", 0, 59, fields.second);
    if (fields.nanosecond < 0 || fields.nanosecond > 999999999) {
        return FailRange(error, u"Nanoseconds", 0, 999999999, fields.nanosecond);
    }
    // Day numbers count from a Sunday: the remainder by 7 is the day of the week.
    const int32_t dayNumber = DayNumberFromDate(uint32_t(fields.year), uint32_t(fields.month), uint32_t(fields.day));
    value = DateTimeValue{uint16_t(fields.year),   uint16_t(fields.month),  uint16_t(dayNumber % 7),
                          uint16_t(fields.day),    uint16_t(fields.hour),   uint16_t(fields.minute),
                          uint16_t(fields.second), uint16_t(fields.nanosecond / 1000000)};
    return HORALUX_OK;
}

template <typename Face>
horalux_status WriteFieldsCall(const horalux_context* context, const horalux_fields* fields,
                               const typename Face::Unit* formatText, typename Face::Unit* result, size_t capacity,
                               size_t* length, horalux_error* error) {
    ClearError(error);
    if (!Usable(context, error)) return HORALUX_BAD_ARGUMENT;
    if (fields == nullptr) return Fail(error, HORALUX_BAD_ARGUMENT, u"the fields are missing");
    DateTimeValue value;
    const horalux_status status = TakeFields(*fields, value, error);
    if (status != HORALUX_OK) return status;
    char16_t format[TextCapacity];
    const char16_t* f = nullptr;
    if (!Face::Take(formatText, format, f, u"the format", error)) return HORALUX_BAD_ARGUMENT;
    const int32_t utc = fields->utc != 0 ? 1 : 0;
    return WriteValue<Face>(*context, value, utc, nullptr, f, result, capacity, length, error);
}

// Reads a date-time text as the tool's -d reads it without input formats:
// "@SECONDS", or the plug-in's language. `seconds` is set for an instant
// (`instant` true); otherwise `value` and `utc`.
struct TextMoment {
    bool instant;
    int64_t seconds;
    uint16_t millisecond;
    DateTimeValue value;
    int32_t utc;
};

int32_t ReadText(const char16_t* text, const Now* now, TextMoment& moment, ArgumentError& fault) {
    moment = TextMoment{};
    int32_t code = ReadEpochInstant(text, moment.seconds, moment.millisecond, fault);
    if (code == 0) {
        moment.instant = true;
        return 0;
    }
    if (code != NoEpochSeconds) return code;
    return ReadDateTimeText(text, moment.value, moment.utc, fault, ClockOf(now));
}

template <typename Face>
horalux_status WriteTextCall(const horalux_context* context, const typename Face::Unit* textIn,
                             const typename Face::Unit* formatText, typename Face::Unit* result, size_t capacity,
                             size_t* length, horalux_error* error) {
    ClearError(error);
    if (!Usable(context, error)) return HORALUX_BAD_ARGUMENT;
    char16_t text[TextCapacity];
    char16_t format[TextCapacity];
    const char16_t* t = nullptr;
    const char16_t* f = nullptr;
    if (!Face::Take(textIn, text, t, u"the date-time", error) || !Face::Take(formatText, format, f, u"the format", error)) {
        return HORALUX_BAD_ARGUMENT;
    }
    Now clock;
    const Now* now = NowFor(*context, t, clock);
    TextMoment moment;
    ArgumentError fault;
    if (ReadText(t, now, moment, fault) != 0) {
        return FailReading<Face>(error, HORALUX_BAD_TEXT, fault, {Echo{t, HORALUX_AT_TEXT, 0}});
    }
    if (moment.instant) {
        return WriteInstant<Face>(*context, moment.seconds, moment.millisecond, f, result, capacity, length, error);
    }
    return WriteValue<Face>(*context, moment.value, moment.utc, now, f, result, capacity, length, error);
}

template <typename Face>
horalux_status CallCall(const horalux_context* context, const typename Face::Unit* argumentText,
                        typename Face::Unit* result, size_t capacity, size_t* length, horalux_error* error) {
    ClearError(error);
    if (!Usable(context, error)) return HORALUX_BAD_ARGUMENT;
    char16_t argument[TextCapacity];
    const char16_t* a = nullptr;
    if (!Face::Take(argumentText, argument, a, u"the argument text", error)) return HORALUX_BAD_ARGUMENT;
    Now clock;
    const Now* now = NowFor(*context, a, clock);
    DateTimeValue value = {};
    int32_t utc = 0;
    const char16_t* format = nullptr;
    ArgumentError fault;
    if (ReadArgumentText(a, value, utc, format, fault, ClockOf(now)) != 0) {
        return FailReading<Face>(error, HORALUX_BAD_TEXT, fault, {Echo{a, HORALUX_AT_TEXT, 0}});
    }
    return WriteValue<Face>(*context, value, utc, now, format, result, capacity, length, error);
}

// The moment of an instant, with its local time and offset in the context's zone.
horalux_status GiveInstant(const horalux_context& context, int64_t seconds, uint16_t millisecond,
                           horalux_moment& moment, horalux_error* error) {
    DateTimeValue local;
    platform::ZoneInForce zone;
    if (!platform::FindLocalTimeAt(context.zone, seconds, millisecond, local, zone)) return FailDateRange(error);
    moment.seconds = seconds;
    moment.nanoseconds = int32_t(millisecond) * 1000000;
    moment.offset = -zone.biasSeconds;
    moment.local = horalux_fields{local.year,   local.month,  local.day,           local.hour,
                                  local.minute, local.second, moment.nanoseconds, 0};
    return HORALUX_OK;
}

// The moment of a value read: a UTC one is an instant; a local one is taken in
// the context's zone, where it must not be skipped.
template <typename Face>
horalux_status GiveValue(const horalux_context& context, const DateTimeValue& value, int32_t utc, const Now* now,
                         horalux_moment& moment, horalux_error* error) {
    if (utc != 0) return GiveInstant(context, SecondsOfDateTime(value), value.millisecond, moment, error);
    platform::ZoneInForce found;
    const platform::ZoneInForce* zone = now != nullptr && SameMoment(value, now->clock.local)
                                            ? &now->zone
                                            : platform::FindZoneAtLocalTime(context.zone, value, found);
    if (zone == nullptr) {
        const ArgumentError fault{
            0, Message::SkippedLocalTime, {value.year, value.month, value.day, value.hour, value.minute}, nullptr,
            nullptr};
        return FailReading<Face>(error, HORALUX_SKIPPED_TIME, fault, {});
    }
    moment.seconds = SecondsOfDateTime(value) + zone->biasSeconds;
    moment.nanoseconds = int32_t(value.millisecond) * 1000000;
    moment.offset = -zone->biasSeconds;
    moment.local = horalux_fields{value.year,   value.month,  value.day,          value.hour,
                                  value.minute, value.second, moment.nanoseconds, 0};
    return HORALUX_OK;
}

template <typename Face>
horalux_status ReadCall(const horalux_context* context, const typename Face::Unit* textIn,
                        const typename Face::Unit* const* formats, size_t count, horalux_moment* moment,
                        horalux_error* error) {
    ClearError(error);
    if (!Usable(context, error)) return HORALUX_BAD_ARGUMENT;
    if (moment == nullptr) return Fail(error, HORALUX_BAD_ARGUMENT, u"the moment is missing");
    if (count > 0 && formats == nullptr) return Fail(error, HORALUX_BAD_ARGUMENT, u"the input formats are missing");
    char16_t text[TextCapacity];
    const char16_t* t = nullptr;
    if (!Face::Take(textIn, text, t, u"the text", error)) return HORALUX_BAD_ARGUMENT;
    // Input formats take the fields a text leaves out from the clock.
    Now clock;
    const Now* now = count > 0 ? &clock : NowFor(*context, t, clock);
    if (count > 0) ReadNow(*context, clock);
    ArgumentError fault;
    if (count == 0) {
        TextMoment read;
        if (ReadText(t, now, read, fault) != 0) {
            return FailReading<Face>(error, HORALUX_BAD_TEXT, fault, {Echo{t, HORALUX_AT_TEXT, 0}});
        }
        if (read.instant) return GiveInstant(*context, read.seconds, read.millisecond, *moment, error);
        return GiveValue<Face>(*context, read.value, read.utc, now, *moment, error);
    }

    // Each format is checked before any is read with, as the tool checks its -i.
    char16_t format[TextCapacity];
    for (size_t i = 0; i < count; ++i) {
        const char16_t* f = nullptr;
        if (!Face::Take(formats[i], format, f, u"the input format", error)) return HORALUX_BAD_ARGUMENT;
        if (CheckInputFormat(f, context->names, fault) != 0) {
            return FailReading<Face>(error, HORALUX_BAD_FORMAT, fault,
                                     {Echo{f, HORALUX_AT_INPUT_FORMAT, int32_t(i)}});
        }
    }
    // Then read one at a time in the one buffer, keeping the error that tells
    // most, as ReadWithFormats does, with its caret counted while its format is
    // at hand.
    ArgumentError kept{};
    horalux_error keptError;
    for (size_t i = 0; i < count; ++i) {
        const char16_t* f = nullptr;
        Face::Take(formats[i], format, f, u"the input format", nullptr);
        ReadMoment read = {};
        ArgumentError attempt;
        if (ReadWithFormat(t, f, context->names, clock.clock, read, attempt) == 0) {
            if (read.utc != 0) return GiveInstant(*context, read.seconds, read.value.millisecond, *moment, error);
            return GiveValue<Face>(*context, read.value, 0, now, *moment, error);
        }
        if (i == 0 || TellsMore(attempt, kept, t)) {
            kept = attempt;
            FailReading<Face>(&keptError, HORALUX_BAD_TEXT, attempt,
                              {Echo{t, HORALUX_AT_TEXT, 0}, Echo{f, HORALUX_AT_INPUT_FORMAT, int32_t(i)}});
            // The kept error's echo may be this format's buffer, which the next
            // format takes: only whether it was the text counts from here on.
            if (kept.echo != t) kept.echo = nullptr;
        }
    }
    if (error != nullptr) *error = keptError;
    return HORALUX_BAD_TEXT;
}

}  // namespace
}  // namespace horalux

using horalux::Utf16;
using horalux::Utf8;

extern "C" {

const char* horalux_version(void) { return HORALUX_VERSION_TEXT; }

horalux_context* horalux_open(const char* zone, const char* locale, horalux_error* error) {
    using namespace horalux;
    ClearError(error);
    horalux_context* context = new (std::nothrow) horalux_context;
    if (context == nullptr) {
        Fail(error, HORALUX_NO_MEMORY, u"no memory for a context");
        return nullptr;
    }
    context->locale = nullptr;
    const platform::ZoneLoading loading = platform::LoadNamedZone(zone, context->zone);
    if (loading != platform::ZoneLoading::Loaded) {
        delete context;
        Fail(error, HORALUX_UNKNOWN_ZONE,
             loading == platform::ZoneLoading::LeapSeconds ? platform::LeapSecondZoneMessage : u"no such time zone");
        return nullptr;
    }
    const char* localeName = locale;
    if (localeName == nullptr) {
        // The process's own: the locale of its LC_TIME category as it stands,
        // which a program sets with setlocale.
        localeName = setlocale(LC_TIME, nullptr);
    }
    context->locale = platform::OpenNamedLocale(localeName);
    if (context->locale == nullptr) {
        delete context;
        Fail(error, HORALUX_UNKNOWN_LOCALE, u"no such locale");
        return nullptr;
    }
    LoadReadingNames(context->names, context->locale);
    return context;
}

void horalux_close(horalux_context* context) {
    if (context == nullptr) return;
    horalux::platform::CloseNamedLocale(context->locale);
    delete context;
}

horalux_status horalux_write_instant(const horalux_context* context, int64_t seconds, int32_t nanoseconds,
                                     const char* format, char* result, size_t capacity, size_t* length,
                                     horalux_error* error) {
    return horalux::WriteInstantCall<Utf8>(context, seconds, nanoseconds, format, result, capacity, length, error);
}

horalux_status horalux_write_fields(const horalux_context* context, const horalux_fields* fields,
                                    const char* format, char* result, size_t capacity, size_t* length,
                                    horalux_error* error) {
    return horalux::WriteFieldsCall<Utf8>(context, fields, format, result, capacity, length, error);
}

horalux_status horalux_write_text(const horalux_context* context, const char* text, const char* format,
                                  char* result, size_t capacity, size_t* length, horalux_error* error) {
    return horalux::WriteTextCall<Utf8>(context, text, format, result, capacity, length, error);
}

horalux_status horalux_call(const horalux_context* context, const char* argument, char* result, size_t capacity,
                            size_t* length, horalux_error* error) {
    return horalux::CallCall<Utf8>(context, argument, result, capacity, length, error);
}

horalux_status horalux_read(const horalux_context* context, const char* text, const char* const* input_formats,
                            size_t count, horalux_moment* moment, horalux_error* error) {
    return horalux::ReadCall<Utf8>(context, text, input_formats, count, moment, error);
}

horalux_status horalux_write_instant_utf16(const horalux_context* context, int64_t seconds, int32_t nanoseconds,
                                           const uint16_t* format, uint16_t* result, size_t capacity,
                                           size_t* length, horalux_error* error) {
    return horalux::WriteInstantCall<Utf16>(context, seconds, nanoseconds, format, result, capacity, length, error);
}

horalux_status horalux_write_fields_utf16(const horalux_context* context, const horalux_fields* fields,
                                          const uint16_t* format, uint16_t* result, size_t capacity, size_t* length,
                                          horalux_error* error) {
    return horalux::WriteFieldsCall<Utf16>(context, fields, format, result, capacity, length, error);
}

horalux_status horalux_write_text_utf16(const horalux_context* context, const uint16_t* text,
                                        const uint16_t* format, uint16_t* result, size_t capacity, size_t* length,
                                        horalux_error* error) {
    return horalux::WriteTextCall<Utf16>(context, text, format, result, capacity, length, error);
}

horalux_status horalux_call_utf16(const horalux_context* context, const uint16_t* argument, uint16_t* result,
                                  size_t capacity, size_t* length, horalux_error* error) {
    return horalux::CallCall<Utf16>(context, argument, result, capacity, length, error);
}

horalux_status horalux_read_utf16(const horalux_context* context, const uint16_t* text,
                                  const uint16_t* const* input_formats, size_t count, horalux_moment* moment,
                                  horalux_error* error) {
    return horalux::ReadCall<Utf16>(context, text, input_formats, count, moment, error);
}

}  // extern "C"
