// The C interface of the core: contexts of a zone and a locale, and the writes
// and reads of the horalux tool over them. A context is the only thing made on
// the heap, once, by horalux_open; a call works in buffers on its stack, reads
// the context and the clock, and keeps nothing.
#include "horalux.h"

#include <clocale>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>

#include "calendar/calendar.h"
#include "calendar/errors.h"
#include "calendar/parser.h"
#include "calendar/shown.h"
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

// The same for an argument of a call that is none of the moment's fields.
horalux_status FailArgumentRange(horalux_error* error, const char16_t* what, int64_t low, int64_t high, int64_t value) {
    MessageText message;
    message << what << u" must be " << low << u" - " << high << u": " << value;
    return Fail(error, HORALUX_BAD_ARGUMENT, message.text);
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

    // The longest UTF-8 form of a result: three bytes a unit.
    static constexpr size_t MaxResultBytes = 3 * (ResultCapacity - 1);

    // Hands the result over whole, or says how many bytes it needs. It is
    // encoded once, into bytes of the call's own, and then copied: the same
    // work whatever room the caller's buffer has.
    static horalux_status Give(const char16_t* units, size_t count, char* result, size_t capacity, size_t* length,
                               horalux_error* error) {
        char bytes[MaxResultBytes + 1];
        const char16_t* p = units;
        const size_t n = EncodeUtf8Text(p, units + count, units + count, bytes);
        if (result == nullptr || capacity < n + 1) return TooSmall(n, u"bytes", error, capacity, length);
        std::memcpy(result, bytes, n);
        result[n] = 0;
        if (length != nullptr) *length = n;
        return HORALUX_OK;
    }

    // The same into the part of a column's buffer from `at` on, without a
    // terminator: false, with nothing written, when it does not fit.
    static bool Put(const char16_t* units, size_t count, char* data, size_t capacity, size_t& at) {
        const char16_t* p = units;
        // Where the column has room for the longest form, straight into it.
        if (capacity - at >= 3 * count) {
            at += EncodeUtf8Text(p, units + count, units + count, data + at);
            return true;
        }
        char bytes[MaxResultBytes + 1];
        const size_t n = EncodeUtf8Text(p, units + count, units + count, bytes);
        if (capacity - at < n) return false;
        std::memcpy(data + at, bytes, n);
        at += n;
        return true;
    }

    static horalux_status TooSmall(size_t length, const char16_t* unitName, horalux_error* error, size_t capacity,
                                   size_t* lengthOut);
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
        if (result == nullptr || capacity < count + 1) return Utf8::TooSmall(count, u"units", error, capacity, length);
        std::memcpy(result, units, count * sizeof(uint16_t));
        result[count] = 0;
        if (length != nullptr) *length = count;
        return HORALUX_OK;
    }

    static bool Put(const char16_t* units, size_t count, uint16_t* data, size_t capacity, size_t& at) {
        if (capacity - at < count) return false;
        std::memcpy(data + at, units, count * sizeof(uint16_t));
        at += count;
        return true;
    }
};

// "the result needs N bytes, its terminator included; the buffer has M". The
// length of the whole result, as snprintf gives it, goes to `lengthOut`.
horalux_status Utf8::TooSmall(size_t length, const char16_t* unitName, horalux_error* error, size_t capacity,
                              size_t* lengthOut) {
    if (lengthOut != nullptr) *lengthOut = length;
    const size_t needed = length + 1;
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

// A format to write with: its text and, once read into a writer, its items
// (none: read as it comes); and whether anything it writes depends on the zone.
struct Source {
    const char16_t* text;
    const FormatItem* items;
    size_t count;
    bool zoneFree;
    // The most bytes of a writer whose items are all plain ASCII text and
    // numbers, written straight as bytes; 0 for any other.
    size_t asciiBound = 0;
    // A writer whose items all write ASCII of a fixed width: its text, filled
    // in with the digits of its fields; none (fixedLength 0) for any other.
    const char* fixedText = nullptr;
    size_t fixedLength = 0;
    const FixedField* fixedFields = nullptr;
    size_t fixedCount = 0;
};

// A format text of a call, read as it comes; what it depends on is told item
// by item, as a writer's items are. A local time read from a text (`fromText`)
// is refused where the zone skips it whatever the format, as date refuses it.
Source SourceOf(const horalux_context& context, const char16_t* text, bool fromText = false) {
    bool zoneFree = !fromText;
    FormatItem item;
    for (const char16_t* scan = text; *scan != 0 && zoneFree;) {
        scan = NextFormatItem(text, scan, Dialect::Extended, item);
        zoneFree = WritingDependsOn(PreparedFormat{text, &item, 1}, context.names) == 0;
    }
    return Source{text, nullptr, 0, zoneFree};
}

// A zone for a value whose format writes nothing of the zone: never shown.
constexpr platform::ZoneInForce NoZone{platform::ZoneUnknown, 0, u""};

// Writes `value` (and its `nanosecond`) with `zone` in force, or in UTC, into
// `written`; false with the error set when the result is too long.
__attribute__((always_inline)) inline bool WriteToUnits(const horalux_context& context, const Source& source,
                                                        const DateTimeValue& value,
                  uint32_t nanosecond, int32_t utc, const platform::ZoneInForce* zone,
                  char16_t (&written)[ResultCapacity], size_t& count, horalux_error* error) {
    bool cut = false;
    const WritingRules rules{EscapedPercent::Once, zone, context.locale, Dialect::Extended};
    const int64_t n = source.items != nullptr
                          ? WriteFormatItems(written, source.text, source.items, source.count, value, nanosecond, utc,
                                             rules, &cut)
                          : FormatDateTime(written, source.text, value, nanosecond, utc, rules, &cut);
    if (cut) {
        char16_t message[MessageCapacity];
        WriteTooLongText(u"the result", message);
        Fail(error, HORALUX_RESULT_TOO_LONG, message);
        return false;
    }
    count = size_t(n);
    return true;
}

template <typename Face>
__attribute__((always_inline)) inline horalux_status WriteInZone(const horalux_context& context, const Source& source,
                                                                 const DateTimeValue& value,
                           uint32_t nanosecond, int32_t utc, const platform::ZoneInForce* zone,
                           typename Face::Unit* result, size_t capacity, size_t* length, horalux_error* error) {
    if constexpr (std::is_same_v<typename Face::Unit, char>) {
        if (source.asciiBound != 0) {
            char bytes[ResultCapacity];
            const size_t n = source.fixedLength != 0 ? WriteFixedAscii(bytes, source.fixedText, source.fixedLength,
                                                                       source.fixedFields, source.fixedCount, value)
                                                     : WriteAsciiItems(bytes, source.text, source.items, source.count,
                                                                       value, zone != nullptr ? zone->biasSeconds : 0);
            if (result == nullptr || capacity < n + 1) return Utf8::TooSmall(n, u"bytes", error, capacity, length);
            std::memcpy(result, bytes, n);
            result[n] = 0;
            if (length != nullptr) *length = n;
            return HORALUX_OK;
        }
    }
    char16_t written[ResultCapacity];
    size_t count = 0;
    if (!WriteToUnits(context, source, value, nanosecond, utc, zone, written, count, error)) {
        return HORALUX_RESULT_TOO_LONG;
    }
    return Face::Give(written, count, result, capacity, length, error);
}

template <typename Face>
horalux_status FailSkipped(const DateTimeValue& value, horalux_error* error) {
    const ArgumentError fault{
        0, Message::SkippedLocalTime, {value.year, value.month, value.day, value.hour, value.minute}, nullptr, nullptr};
    return FailReading<Face>(error, HORALUX_SKIPPED_TIME, fault, {});
}

// The zone in force at a local value, the occurrence of a repeated one chosen
// as `occurrence` says; nullptr with the error set for a time the zone skips. A
// format that writes nothing of the zone needs none, and refuses no time.
template <typename Face>
const platform::ZoneInForce* ZoneAtLocalValue(const horalux_context& context, const Source& source,
                                              const DateTimeValue& value, int32_t occurrence, const Now* now,
                                              platform::ZoneInForce& found, horalux_error* error) {
    if (source.zoneFree) return &NoZone;
    // Now is found from the instant itself, which also tells the two
    // occurrences of a repeated hour apart.
    if (occurrence == HORALUX_AS_DATE && now != nullptr && SameMoment(value, now->clock.local)) return &now->zone;
    const platform::ZoneInForce* zone = nullptr;
    if (occurrence == HORALUX_AS_DATE) {
        zone = platform::FindZoneAtLocalTime(context.zone, value, found);
    } else {
        platform::LocalTimeOccurrences occurrences;
        platform::FindLocalTimeOccurrences(context.zone, value, occurrences);
        if (occurrences.count > 0) {
            found = occurrences.zones[occurrence == HORALUX_SECOND ? 1 : 0];
            zone = &found;
        }
    }
    if (zone == nullptr) FailSkipped<Face>(value, error);
    return zone;
}

// A local value is written with the zone in force at it; `now`, when given,
// tells the zone of the moment now from the instant itself.
template <typename Face>
horalux_status WriteValue(const horalux_context& context, const Source& source, const DateTimeValue& value,
                          uint32_t nanosecond, int32_t utc, int32_t occurrence, const Now* now,
                          typename Face::Unit* result, size_t capacity, size_t* length, horalux_error* error) {
    platform::ZoneInForce found;
    const platform::ZoneInForce* zone = nullptr;
    if (utc == 0) {
        zone = ZoneAtLocalValue<Face>(context, source, value, occurrence, now, found, error);
        if (zone == nullptr) return HORALUX_SKIPPED_TIME;
    }
    return WriteInZone<Face>(context, source, value, nanosecond, utc, zone, result, capacity, length, error);
}

horalux_status FailDateRange(horalux_error* error) {
    char16_t message[MessageCapacity];
    WriteMessage(ArgumentError{0, Message::DateRange, {MinYear, MaxYear}, nullptr, nullptr}, message);
    return Fail(error, HORALUX_BAD_MOMENT, message);
}

template <typename Face>
__attribute__((always_inline)) inline horalux_status WriteInstant(const horalux_context& context,
                                                                  const Source& source, int64_t seconds,
                            uint32_t nanosecond, typename Face::Unit* result, size_t capacity, size_t* length,
                            horalux_error* error) {
    DateTimeValue local;
    platform::ZoneInForce found;
    const platform::ZoneInForce* zone =
        platform::LocalTimeAt(context.zone, seconds, uint16_t(nanosecond / 1000000), local, found);
    if (zone == nullptr) return FailDateRange(error);
    return WriteInZone<Face>(context, source, local, nanosecond, 0, zone, result, capacity, length, error);
}

bool Usable(const horalux_context* context, horalux_error* error) {
    if (context != nullptr) return true;
    Fail(error, HORALUX_BAD_ARGUMENT, u"the context is missing");
    return false;
}

bool UsableNanoseconds(int32_t nanoseconds, horalux_error* error) {
    if (nanoseconds >= 0 && nanoseconds <= 999999999) return true;
    FailRange(error, u"Nanoseconds", 0, 999999999, nanoseconds);
    return false;
}

template <typename Face>
horalux_status WriteInstantCall(const horalux_context* context, int64_t seconds, int32_t nanoseconds,
                                const typename Face::Unit* formatText, typename Face::Unit* result, size_t capacity,
                                size_t* length, horalux_error* error) {
    ClearError(error);
    if (!Usable(context, error)) return HORALUX_BAD_ARGUMENT;
    if (!UsableNanoseconds(nanoseconds, error)) return HORALUX_BAD_MOMENT;
    char16_t format[TextCapacity];
    const char16_t* f = nullptr;
    if (!Face::Take(formatText, format, f, u"the format", error)) return HORALUX_BAD_ARGUMENT;
    return WriteInstant<Face>(*context, SourceOf(*context, f), seconds, uint32_t(nanoseconds), result, capacity,
                              length, error);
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

bool UsableOccurrence(int32_t occurrence, horalux_error* error) {
    if (occurrence >= HORALUX_AS_DATE && occurrence <= HORALUX_SECOND) return true;
    FailArgumentRange(error, u"The occurrence", HORALUX_AS_DATE, HORALUX_SECOND, occurrence);
    return false;
}

template <typename Face>
horalux_status WriteFields(const horalux_context& context, const Source& source, const horalux_fields* fields,
                           int32_t occurrence, typename Face::Unit* result, size_t capacity, size_t* length,
                           horalux_error* error) {
    if (fields == nullptr) return Fail(error, HORALUX_BAD_ARGUMENT, u"the fields are missing");
    if (!UsableOccurrence(occurrence, error)) return HORALUX_BAD_ARGUMENT;
    DateTimeValue value;
    const horalux_status status = TakeFields(*fields, value, error);
    if (status != HORALUX_OK) return status;
    const int32_t utc = fields->utc != 0 ? 1 : 0;
    return WriteValue<Face>(context, source, value, uint32_t(fields->nanosecond), utc, occurrence, nullptr, result,
                            capacity, length, error);
}

template <typename Face>
horalux_status WriteFieldsCall(const horalux_context* context, const horalux_fields* fields,
                               const typename Face::Unit* formatText, typename Face::Unit* result, size_t capacity,
                               size_t* length, horalux_error* error) {
    ClearError(error);
    if (!Usable(context, error)) return HORALUX_BAD_ARGUMENT;
    if (fields == nullptr) return Fail(error, HORALUX_BAD_ARGUMENT, u"the fields are missing");
    char16_t format[TextCapacity];
    const char16_t* f = nullptr;
    if (!Face::Take(formatText, format, f, u"the format", error)) return HORALUX_BAD_ARGUMENT;
    return WriteFields<Face>(*context, SourceOf(*context, f), fields, HORALUX_AS_DATE, result, capacity, length,
                             error);
}

// Reads a date-time text as the tool's -d reads it without input formats:
// "@SECONDS", or the plug-in's language. `seconds` is set for an instant
// (`instant` true); otherwise `value` and `utc`.
struct TextMoment {
    bool instant;
    int64_t seconds;
    uint32_t nanosecond;
    DateTimeValue value;
    int32_t utc;
};

int32_t ReadText(const char16_t* text, const Now* now, TextMoment& moment, ArgumentError& fault) {
    moment = TextMoment{};
    int32_t code = ReadEpochInstant(text, moment.seconds, moment.nanosecond, fault);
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
    const Source source = SourceOf(*context, f, true);
    if (moment.instant) {
        return WriteInstant<Face>(*context, source, moment.seconds, moment.nanosecond, result, capacity, length,
                                  error);
    }
    return WriteValue<Face>(*context, source, moment.value, uint32_t(moment.value.millisecond) * 1000000u, moment.utc,
                            HORALUX_AS_DATE, now, result, capacity, length, error);
}

// @HORALUX[argument] as the plug-in writes it, in its language, but with the
// zone in force at the value.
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
    platform::ZoneInForce found;
    const platform::ZoneInForce* zone = nullptr;
    if (utc == 0) {
        zone = now != nullptr && SameMoment(value, now->clock.local) ? &now->zone
                                                                     : platform::FindZoneAtLocalTime(context->zone,
                                                                                                     value, found);
        if (zone == nullptr) return FailSkipped<Face>(value, error);
    }
    char16_t written[ResultCapacity];
    bool cut = false;
    const int64_t count = FormatDateTime(written, format, value, utc,
                                         WritingRules{EscapedPercent::Once, zone, context->locale}, &cut);
    if (cut) {
        char16_t message[MessageCapacity];
        WriteTooLongText(u"the result", message);
        return Fail(error, HORALUX_RESULT_TOO_LONG, message);
    }
    return Face::Give(written, size_t(count), result, capacity, length, error);
}

// The moment of an instant, with its local time and offset in the context's zone.
horalux_status GiveInstant(const horalux_context& context, int64_t seconds, uint32_t nanosecond,
                           horalux_moment& moment, horalux_error* error) {
    DateTimeValue local;
    platform::ZoneInForce found;
    const platform::ZoneInForce* zone =
        platform::LocalTimeAt(context.zone, seconds, uint16_t(nanosecond / 1000000), local, found);
    if (zone == nullptr) return FailDateRange(error);
    moment.seconds = seconds;
    moment.nanoseconds = int32_t(nanosecond);
    moment.offset = -zone->biasSeconds;
    moment.local = horalux_fields{local.year,   local.month,  local.day,           local.hour,
                                  local.minute, local.second, moment.nanoseconds, 0};
    return HORALUX_OK;
}

// The moment of a value read: a UTC one is an instant; a local one is taken in
// the context's zone, where it must not be skipped.
template <typename Face>
horalux_status GiveValue(const horalux_context& context, const DateTimeValue& value, uint32_t nanosecond,
                         int32_t utc, const Now* now, horalux_moment& moment, horalux_error* error) {
    if (utc != 0) return GiveInstant(context, SecondsOfDateTime(value), nanosecond, moment, error);
    platform::ZoneInForce found;
    const platform::ZoneInForce* zone = now != nullptr && SameMoment(value, now->clock.local)
                                            ? &now->zone
                                            : platform::FindZoneAtLocalTime(context.zone, value, found);
    if (zone == nullptr) return FailSkipped<Face>(value, error);
    moment.seconds = SecondsOfDateTime(value) + zone->biasSeconds;
    moment.nanoseconds = int32_t(nanosecond);
    moment.offset = -zone->biasSeconds;
    moment.local = horalux_fields{value.year,   value.month,  value.day,          value.hour,
                                  value.minute, value.second, moment.nanoseconds, 0};
    return HORALUX_OK;
}

template <typename Face>
horalux_status GiveRead(const horalux_context& context, const ReadMoment& read, const Now* now,
                        horalux_moment& moment, horalux_error* error) {
    if (read.utc != 0) return GiveInstant(context, read.seconds, read.nanosecond, moment, error);
    return GiveValue<Face>(context, read.value, read.nanosecond, 0, now, moment, error);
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
        if (read.instant) {
            return GiveInstant(*context, read.seconds, read.nanosecond, *moment, error);
        }
        return GiveValue<Face>(*context, read.value, uint32_t(read.value.millisecond) * 1000000u, read.utc, now,
                               *moment, error);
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
            return GiveRead<Face>(*context, read, now, *moment, error);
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

horalux_status FindLocalTimeCall(const horalux_context* context, const horalux_fields* fields,
                                 horalux_local_time* found, horalux_error* error) {
    ClearError(error);
    if (!Usable(context, error)) return HORALUX_BAD_ARGUMENT;
    if (fields == nullptr || found == nullptr) {
        return Fail(error, HORALUX_BAD_ARGUMENT, fields == nullptr ? u"the fields are missing" : u"the record is missing");
    }
    DateTimeValue value;
    const horalux_status status = TakeFields(*fields, value, error);
    if (status != HORALUX_OK) return status;
    platform::LocalTimeOccurrences occurrences;
    platform::FindLocalTimeOccurrences(context->zone, value, occurrences);
    found->occurrences = occurrences.count;
    found->reserved = 0;
    found->first_seconds = occurrences.instants[0];
    found->second_seconds = occurrences.instants[1];
    found->first_offset = -occurrences.zones[0].biasSeconds;
    found->second_offset = -occurrences.zones[1].biasSeconds;
    return HORALUX_OK;
}

}  // namespace
}  // namespace horalux

// A format read once, for many values: its items, and the text they point into.
struct horalux_writer {
    const horalux_context* context;
    horalux::Source source;
    horalux::FormatItem* items;
    char16_t* text;
    char* fixedText;
    horalux::FixedField* fixedFields;
    uint32_t depends;
};

// Input formats read once and checked: each one's items and text; and, for one
// format of fixed-width ASCII that gives a whole date, its fixed form.
struct horalux_reader {
    const horalux_context* context;
    size_t count;
    horalux::PreparedFormat* formats;
    horalux::FormatItem* items;
    char16_t* texts;
    uint32_t depends;
    char* fixedText;
    size_t fixedLength;
    horalux::FixedField* fixedFields;
    size_t fixedCount;
};

namespace horalux {
namespace {

constexpr size_t MaxInputFormats = 4096;

template <typename T>
T* Allocate(size_t count) {
    return new (std::nothrow) T[count > 0 ? count : 1];
}

void FreeWriter(horalux_writer* writer) {
    if (writer == nullptr) return;
    delete[] writer->items;
    delete[] writer->text;
    delete[] writer->fixedText;
    delete[] writer->fixedFields;
    delete writer;
}

void FreeReader(horalux_reader* reader) {
    if (reader == nullptr) return;
    delete[] reader->formats;
    delete[] reader->items;
    delete[] reader->texts;
    delete[] reader->fixedText;
    delete[] reader->fixedFields;
    delete reader;
}

template <typename Face>
horalux_writer* PrepareWriter(const horalux_context* context, const typename Face::Unit* formatText,
                              horalux_error* error) {
    ClearError(error);
    if (!Usable(context, error)) return nullptr;
    char16_t format[TextCapacity];
    const char16_t* f = nullptr;
    if (!Face::Take(formatText, format, f, u"the format", error)) return nullptr;
    const size_t units = TextLength(f);
    const size_t count = CountFormatItems(f, Dialect::Extended);
    horalux_writer* writer = new (std::nothrow) horalux_writer{context, {}, nullptr, nullptr, nullptr, nullptr, 0};
    if (writer != nullptr) {
        writer->items = Allocate<FormatItem>(count);
        writer->text = Allocate<char16_t>(units + 1);
    }
    const auto failed = [&] {
        FreeWriter(writer);
        Fail(error, HORALUX_NO_MEMORY, u"no memory for a writer");
        return nullptr;
    };
    if (writer == nullptr || writer->items == nullptr || writer->text == nullptr) return failed();
    std::memcpy(writer->text, f, (units + 1) * sizeof(char16_t));
    PrepareFormatItems(writer->text, Dialect::Extended, writer->items, count);
    const PreparedFormat prepared{writer->text, writer->items, count};
    writer->depends = WritingDependsOn(prepared, context->names);
    Source& source = writer->source;
    source = Source{writer->text, writer->items, count, (writer->depends & DependsOnZone) == 0,
                    AsciiItemsBound(writer->text, writer->items, count)};
    // A format of fixed-width ASCII alone is written as one text with its
    // fields' digits filled in.
    size_t fixedLength = 0;
    size_t fixedCount = 0;
    if (MeasureFixedAscii(writer->text, writer->items, count, fixedLength, fixedCount)) {
        writer->fixedText = Allocate<char>(fixedLength);
        writer->fixedFields = Allocate<FixedField>(fixedCount);
        if (writer->fixedText == nullptr || writer->fixedFields == nullptr) return failed();
        MakeFixedAscii(writer->text, writer->items, count, writer->fixedText, writer->fixedFields);
        source.fixedText = writer->fixedText;
        source.fixedLength = fixedLength;
        source.fixedFields = writer->fixedFields;
        source.fixedCount = fixedCount;
    }
    return writer;
}

bool UsableWriter(const horalux_writer* writer, horalux_error* error) {
    if (writer != nullptr) return true;
    Fail(error, HORALUX_BAD_ARGUMENT, u"the writer is missing");
    return false;
}

template <typename Face>
horalux_status WriterInstant(const horalux_writer* writer, int64_t seconds, int32_t nanoseconds,
                             typename Face::Unit* result, size_t capacity, size_t* length, horalux_error* error) {
    ClearError(error);
    if (!UsableWriter(writer, error)) return HORALUX_BAD_ARGUMENT;
    if (!UsableNanoseconds(nanoseconds, error)) return HORALUX_BAD_MOMENT;
    return WriteInstant<Face>(*writer->context, writer->source, seconds, uint32_t(nanoseconds), result, capacity,
                              length, error);
}

template <typename Face>
horalux_status WriterFields(const horalux_writer* writer, const horalux_fields* fields, int32_t occurrence,
                            typename Face::Unit* result, size_t capacity, size_t* length, horalux_error* error) {
    ClearError(error);
    if (!UsableWriter(writer, error)) return HORALUX_BAD_ARGUMENT;
    return WriteFields<Face>(*writer->context, writer->source, fields, occurrence, result, capacity, length, error);
}

bool UsableUnit(int32_t unit, horalux_error* error) {
    if (unit == HORALUX_SECONDS || unit == HORALUX_MILLISECONDS || unit == HORALUX_MICROSECONDS ||
        unit == HORALUX_NANOSECONDS) {
        return true;
    }
    MessageText message;
    message << u"the unit must be 0, 3, 6 or 9: " << int64_t(unit);
    Fail(error, HORALUX_BAD_ARGUMENT, message.text);
    return false;
}

// The values of a unit in a second: 10^unit.
int64_t PerSecond(int32_t unit) {
    int64_t perSecond = 1;
    for (int32_t i = 0; i < unit; ++i) perSecond *= 10;
    return perSecond;
}

// The seconds and nanoseconds of a value of a unit, rounded down as NumPy does.
inline void SplitValue(int64_t value, int64_t perSecond, int64_t& seconds, uint32_t& nanosecond) {
    if (perSecond == 1) {
        seconds = value;
        nanosecond = 0;
        return;
    }
    seconds = value / perSecond;
    int64_t rest = value % perSecond;
    if (rest < 0) {
        rest += perSecond;
        seconds -= 1;
    }
    nanosecond = uint32_t(rest * (1000000000 / perSecond));
}

template <typename Face>
horalux_status WriterInstants(const horalux_writer* writer, const int64_t* values, size_t count, int32_t unit,
                              typename Face::Unit* data, size_t capacity, int64_t* offsets, size_t* done,
                              horalux_error* error) {
    ClearError(error);
    if (done != nullptr) *done = 0;
    if (!UsableWriter(writer, error)) return HORALUX_BAD_ARGUMENT;
    if ((values == nullptr && count > 0) || offsets == nullptr || (data == nullptr && capacity > 0)) {
        return Fail(error, HORALUX_BAD_ARGUMENT, values == nullptr ? u"the values are missing"
                                                 : offsets == nullptr ? u"the offsets are missing"
                                                                      : u"the data are missing");
    }
    if (!UsableUnit(unit, error)) return HORALUX_BAD_ARGUMENT;
    if (offsets[0] < 0 || uint64_t(offsets[0]) > capacity) {
        return FailArgumentRange(error, u"The first offset", 0, int64_t(capacity), offsets[0]);
    }
    const horalux_context& context = *writer->context;
    const int64_t perSecond = PerSecond(unit);
    size_t at = size_t(offsets[0]);
    char16_t written[ResultCapacity];
    for (size_t i = 0; i < count; ++i) {
        // NumPy's NaT writes nothing.
        if (values[i] == INT64_MIN) {
            offsets[i + 1] = int64_t(at);
            continue;
        }
        int64_t seconds = 0;
        uint32_t nanosecond = 0;
        SplitValue(values[i], perSecond, seconds, nanosecond);
        DateTimeValue local;
        platform::ZoneInForce found;
        const platform::ZoneInForce* zone =
            platform::LocalTimeAt(context.zone, seconds, uint16_t(nanosecond / 1000000), local, found);
        if (zone == nullptr) {
            if (done != nullptr) *done = i;
            return FailDateRange(error);
        }
        if constexpr (std::is_same_v<typename Face::Unit, char>) {
            // Plain ASCII text and numbers go straight to the column while it
            // has room for the most they write.
            const Source& source = writer->source;
            if (source.asciiBound != 0 && capacity - at >= source.asciiBound) {
                at += source.fixedLength != 0 ? WriteFixedAscii(data + at, source.fixedText, source.fixedLength,
                                                                source.fixedFields, source.fixedCount, local)
                                              : WriteAsciiItems(data + at, source.text, source.items, source.count,
                                                                local, zone->biasSeconds);
                offsets[i + 1] = int64_t(at);
                continue;
            }
        }
        size_t units = 0;
        if (!WriteToUnits(context, writer->source, local, nanosecond, 0, zone, written, units, error)) {
            if (done != nullptr) *done = i;
            return HORALUX_RESULT_TOO_LONG;
        }
        if (!Face::Put(written, units, data, capacity, at)) {
            if (done != nullptr) *done = i;
            Fail(error, HORALUX_BUFFER_TOO_SMALL, u"the data are full");
            return HORALUX_BUFFER_TOO_SMALL;
        }
        offsets[i + 1] = int64_t(at);
    }
    if (done != nullptr) *done = count;
    return HORALUX_OK;
}

// The members of a value that a fixed reading must give, each once: a date.
constexpr unsigned MemberBit(size_t offset) { return 1u << (offset / sizeof(uint16_t)); }
constexpr unsigned DateMembers = MemberBit(offsetof(DateTimeValue, year)) | MemberBit(offsetof(DateTimeValue, month)) |
                                 MemberBit(offsetof(DateTimeValue, day));

// A reader of one input format of fixed-width ASCII fields and text that gives
// a whole date, and takes nothing from the reference, keeps the format's fixed
// form, by which it reads a text of exactly that form without its items. False
// when there is no memory for it.
bool PrepareFixedReading(horalux_reader& reader) {
    if (reader.count != 1 || (reader.depends & DependsOnReference) != 0) return true;
    const PreparedFormat& format = reader.formats[0];
    size_t length = 0;
    size_t count = 0;
    if (!MeasureFixedAscii(format.text, format.items, format.count, length, count)) return true;
    reader.fixedText = Allocate<char>(length);
    reader.fixedFields = Allocate<FixedField>(count);
    if (reader.fixedText == nullptr || reader.fixedFields == nullptr) return false;
    MakeFixedAscii(format.text, format.items, format.count, reader.fixedText, reader.fixedFields);
    // A field that comes twice must agree with itself, which the items tell.
    unsigned seen = 0;
    bool once = true;
    for (size_t i = 0; i < count; ++i) {
        const unsigned bit = 1u << reader.fixedFields[i].member;
        once = once && (seen & bit) == 0;
        seen |= bit;
    }
    if (once && (seen & DateMembers) == DateMembers) {
        reader.fixedLength = length;
        reader.fixedCount = count;
        return true;
    }
    delete[] reader.fixedText;
    delete[] reader.fixedFields;
    reader.fixedText = nullptr;
    reader.fixedFields = nullptr;
    return true;
}

template <typename Face>
horalux_reader* PrepareReader(const horalux_context* context, const typename Face::Unit* const* formats, size_t count,
                              horalux_error* error) {
    ClearError(error);
    if (!Usable(context, error)) return nullptr;
    if (formats == nullptr || count == 0) {
        Fail(error, HORALUX_BAD_ARGUMENT, u"the input formats are missing");
        return nullptr;
    }
    if (count > MaxInputFormats) {
        FailArgumentRange(error, u"The number of input formats", 1, MaxInputFormats, int64_t(count));
        return nullptr;
    }
    // Each format is decoded and checked, and counted, before anything is made.
    char16_t format[TextCapacity];
    size_t items = 0;
    size_t units = 0;
    for (size_t i = 0; i < count; ++i) {
        const char16_t* f = nullptr;
        ArgumentError fault;
        if (!Face::Take(formats[i], format, f, u"the input format", error)) return nullptr;
        if (CheckInputFormat(f, context->names, fault) != 0) {
            FailReading<Face>(error, HORALUX_BAD_FORMAT, fault, {Echo{f, HORALUX_AT_INPUT_FORMAT, int32_t(i)}});
            return nullptr;
        }
        items += CountFormatItems(f, Dialect::Extended);
        units += TextLength(f) + 1;
    }
    horalux_reader* reader =
        new (std::nothrow) horalux_reader{context, count, nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr, 0};
    if (reader != nullptr) {
        reader->formats = Allocate<PreparedFormat>(count);
        reader->items = Allocate<FormatItem>(items);
        reader->texts = Allocate<char16_t>(units);
    }
    if (reader == nullptr || reader->formats == nullptr || reader->items == nullptr || reader->texts == nullptr) {
        FreeReader(reader);
        Fail(error, HORALUX_NO_MEMORY, u"no memory for a reader");
        return nullptr;
    }
    FormatItem* item = reader->items;
    char16_t* text = reader->texts;
    for (size_t i = 0; i < count; ++i) {
        const char16_t* f = nullptr;
        Face::Take(formats[i], format, f, u"the input format", nullptr);
        const size_t length = TextLength(f);
        std::memcpy(text, f, (length + 1) * sizeof(char16_t));
        const size_t n = CountFormatItems(text, Dialect::Extended);
        PrepareFormatItems(text, Dialect::Extended, item, n);
        reader->formats[i] = PreparedFormat{text, item, n};
        reader->depends |= ReadingDependsOn(reader->formats[i], context->names);
        item += n;
        text += length + 1;
    }
    if (!PrepareFixedReading(*reader)) {
        FreeReader(reader);
        Fail(error, HORALUX_NO_MEMORY, u"no memory for a reader");
        return nullptr;
    }
    return reader;
}

bool UsableReader(const horalux_reader* reader, horalux_error* error) {
    if (reader != nullptr) return true;
    Fail(error, HORALUX_BAD_ARGUMENT, u"the reader is missing");
    return false;
}

// A date the clock is never read for: the readings that do not depend on the
// reference take nothing from it.
constexpr DateTimeValue AnyDate{2000, 1, 6, 1, 0, 0, 0, 0};

// The reference of a reading: the moment given, the clock, or none needed.
bool TakeReference(const horalux_reader& reader, const horalux_moment* reference, Now& now, const Now*& given,
                   horalux_error* error) {
    given = nullptr;
    if ((reader.depends & DependsOnReference) == 0) {
        now.clock = ClockReading{AnyDate, AnyDate};
        return true;
    }
    if (reference == nullptr) {
        ReadNow(*reader.context, now);
    } else {
        if (!UsableNanoseconds(reference->nanoseconds, error)) return false;
        DateTimeValue local;
        if (!platform::FindLocalTimeAt(reader.context->zone, reference->seconds,
                                       uint16_t(reference->nanoseconds / 1000000), local, now.zone) ||
            DateTimeFromSeconds(reference->seconds, now.clock.utc) != 0) {
            FailDateRange(error);
            return false;
        }
        now.clock.utc.millisecond = uint16_t(reference->nanoseconds / 1000000);
        now.clock.local = local;
    }
    given = &now;
    return true;
}

// A text of a reading, of `length` units: decoded, without a NUL in it.
template <typename Face>
bool TakeText(const typename Face::Unit* text, size_t length, char16_t (&buffer)[TextCapacity], horalux_error* error);

template <>
bool TakeText<Utf8>(const char* text, size_t length, char16_t (&buffer)[TextCapacity], horalux_error* error) {
    if (text == nullptr) return Missing(u"the text", error);
    size_t units = 0;
    const Utf8Status status =
        DecodeUtf8Text(reinterpret_cast<const unsigned char*>(text), length, buffer, TextCapacity, units);
    if (status == Utf8Status::Ok) return true;
    char16_t message[MessageCapacity];
    if (status == Utf8Status::TooLong) {
        WriteTooLongText(u"the text", message);
    } else {
        CopyBounded(message, status == Utf8Status::Nul ? u"a NUL character in the text" : u"invalid UTF-8 in the text");
    }
    Fail(error, HORALUX_BAD_ARGUMENT, message);
    return false;
}

template <>
bool TakeText<Utf16>(const uint16_t* text, size_t length, char16_t (&buffer)[TextCapacity], horalux_error* error) {
    if (text == nullptr) return Missing(u"the text", error);
    char16_t message[MessageCapacity];
    if (length >= TextCapacity) {
        WriteTooLongText(u"the text", message);
        Fail(error, HORALUX_BAD_ARGUMENT, message);
        return false;
    }
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == 0) {
            CopyBounded(message, u"a NUL character in the text");
            Fail(error, HORALUX_BAD_ARGUMENT, message);
            return false;
        }
    }
    std::memcpy(buffer, text, length * sizeof(char16_t));
    buffer[length] = 0;
    return true;
}

// A text of the fixed form of a reader that keeps one, read by its digits into
// a local value; false for any other text, which the reader's items read.
bool ReadFixedText(const horalux_reader& reader, const char* text, size_t length, DateTimeValue& value) {
    if (reader.fixedText == nullptr) return false;
    uint16_t members[8] = {};
    if (!ReadFixedAscii(text, length, reader.fixedText, reader.fixedLength, reader.fixedFields, reader.fixedCount,
                        members)) {
        return false;
    }
    const horalux_fields fields{members[offsetof(DateTimeValue, year) / 2],   members[offsetof(DateTimeValue, month) / 2],
                                members[offsetof(DateTimeValue, day) / 2],    members[offsetof(DateTimeValue, hour) / 2],
                                members[offsetof(DateTimeValue, minute) / 2], members[offsetof(DateTimeValue, second) / 2],
                                0,                                            0};
    return TakeFields(fields, value, nullptr) == HORALUX_OK;
}

bool ReadFixedText(const horalux_reader&, const uint16_t*, size_t, DateTimeValue&) { return false; }

// Reads a decoded text with a reader whose reference is taken (`now`, and
// `given` when the reader depends on it).
template <typename Face>
horalux_status ReadDecoded(const horalux_reader& reader, const char16_t* text, const Now& now, const Now* given,
                           horalux_moment& moment, horalux_error* error) {
    ReadMoment read{};
    ArgumentError fault;
    size_t which = 0;
    if (ReadWithFormats(text, reader.formats, reader.count, reader.context->names, now.clock, read, fault, &which) !=
        0) {
        return FailReading<Face>(
            error, HORALUX_BAD_TEXT, fault,
            {Echo{text, HORALUX_AT_TEXT, 0}, Echo{reader.formats[which].text, HORALUX_AT_INPUT_FORMAT, int32_t(which)}});
    }
    return GiveRead<Face>(*reader.context, read, given, moment, error);
}

template <typename Face>
horalux_status ReaderRead(const horalux_reader* reader, const typename Face::Unit* textIn, size_t length,
                          const horalux_moment* reference, horalux_moment* moment, horalux_error* error) {
    ClearError(error);
    if (!UsableReader(reader, error)) return HORALUX_BAD_ARGUMENT;
    if (moment == nullptr) return Fail(error, HORALUX_BAD_ARGUMENT, u"the moment is missing");
    char16_t text[TextCapacity];
    if (!TakeText<Face>(textIn, length, text, error)) return HORALUX_BAD_ARGUMENT;
    Now now;
    const Now* given = nullptr;
    if (!TakeReference(*reader, reference, now, given, error)) return HORALUX_BAD_MOMENT;
    return ReadDecoded<Face>(*reader, text, now, given, *moment, error);
}

// The instant of a moment in a unit of `perSecond` values a second, rounded
// down; false when it does not fit, or would be NumPy's NaT.
bool InstantInUnit(int64_t seconds, int32_t nanoseconds, int64_t perSecond, int64_t& value) {
    int64_t fraction = int64_t(nanoseconds) / (1000000000 / perSecond);  // [0, perSecond)
    // Before 1970 the fraction counts back from the next second, so that the
    // earliest instants of the unit do not overflow on the way.
    if (seconds < 0 && fraction > 0) {
        seconds += 1;
        fraction -= perSecond;
    }
    int64_t whole = 0;
    if (__builtin_mul_overflow(seconds, perSecond, &whole) || __builtin_add_overflow(whole, fraction, &value)) {
        return false;
    }
    return value != INT64_MIN;
}

horalux_status FailUnitRange(horalux_error* error, int32_t unit) {
    MessageText message;
    message << u"Date out of range of the unit: 64 bits of 10^-" << int64_t(unit)
            << u" seconds since 1970 do not hold it";
    if (unit == HORALUX_NANOSECONDS) message << u" (nanoseconds reach 1677-09-21 - 2262-04-11)";
    return Fail(error, HORALUX_BAD_MOMENT, message.text);
}

template <typename Face>
horalux_status ReaderInstants(const horalux_reader* reader, const typename Face::Unit* data, const int64_t* offsets,
                              size_t count, const horalux_moment* reference, int32_t unit, int64_t* values,
                              size_t* done, horalux_error* error) {
    ClearError(error);
    if (done != nullptr) *done = 0;
    if (!UsableReader(reader, error)) return HORALUX_BAD_ARGUMENT;
    if (offsets == nullptr || (count > 0 && (values == nullptr || data == nullptr))) {
        return Fail(error, HORALUX_BAD_ARGUMENT, offsets == nullptr  ? u"the offsets are missing"
                                                 : values == nullptr ? u"the values are missing"
                                                                     : u"the data are missing");
    }
    if (!UsableUnit(unit, error)) return HORALUX_BAD_ARGUMENT;
    // One reference for the whole column: the clock is read once.
    Now now;
    const Now* given = nullptr;
    if (!TakeReference(*reader, reference, now, given, error)) return HORALUX_BAD_MOMENT;
    const int64_t perSecond = PerSecond(unit);
    char16_t text[TextCapacity];
    for (size_t i = 0; i < count; ++i) {
        const auto stop = [&](horalux_status status) {
            if (done != nullptr) *done = i;
            return status;
        };
        if (offsets[i] < 0 || offsets[i + 1] < offsets[i]) {
            return stop(FailArgumentRange(error, u"An offset", 0, INT64_MAX, offsets[i] < 0 ? offsets[i] : offsets[i + 1]));
        }
        const typename Face::Unit* t = data + offsets[i];
        const size_t length = size_t(offsets[i + 1] - offsets[i]);
        horalux_moment moment;
        horalux_status status = HORALUX_OK;
        DateTimeValue value;
        if (ReadFixedText(*reader, t, length, value)) {
            status = GiveValue<Face>(*reader->context, value, 0, 0, given, moment, error);
        } else if (!TakeText<Face>(t, length, text, error)) {
            status = HORALUX_BAD_ARGUMENT;
        } else {
            status = ReadDecoded<Face>(*reader, text, now, given, moment, error);
        }
        if (status != HORALUX_OK) return stop(status);
        if (!InstantInUnit(moment.seconds, moment.nanoseconds, perSecond, values[i])) {
            return stop(FailUnitRange(error, unit));
        }
    }
    if (done != nullptr) *done = count;
    return HORALUX_OK;
}

// The units of the caller's text before a place in a part of it that was
// decoded from `begin` on: in UTF-8, the bytes its units take.
template <typename Face>
size_t CallerUnits(const char16_t* units, size_t count) {
    return size_t(Face::Offset(units, units + count));
}

template <typename Face>
horalux_status ReaderFind(const horalux_reader* reader, const typename Face::Unit* text, size_t length,
                          const horalux_moment* reference, size_t* start, size_t* end, horalux_moment* moment,
                          horalux_error* error) {
    ClearError(error);
    if (!UsableReader(reader, error)) return HORALUX_BAD_ARGUMENT;
    if (text == nullptr && length > 0) {
        Missing(u"the text", error);
        return HORALUX_BAD_ARGUMENT;
    }
    Now now;
    const Now* given = nullptr;
    if (!TakeReference(*reader, reference, now, given, error)) return HORALUX_BAD_MOMENT;
    const horalux_context& context = *reader->context;
    // A NUL never stands in a timestamp: the text is searched a part between
    // NULs at a time.
    char16_t units[TextCapacity];
    for (size_t part = 0; part < length;) {
        size_t partEnd = part;
        while (partEnd < length && text[partEnd] != 0) ++partEnd;
        if (partEnd > part) {
            if (!TakeText<Face>(text + part, partEnd - part, units, error)) return HORALUX_BAD_ARGUMENT;
            FoundTimestamp found{};
            for (size_t from = 0; FindTimestamp(units, reader->formats, reader->count, context.names, now.clock,
                                                found, from);
                 from = found.start + 1) {
                horalux_moment read{};
                horalux_error ignored;
                // A local time the zone skips names no moment: passed over.
                if (GiveRead<Face>(context, found.moment, given, read, &ignored) != HORALUX_OK) continue;
                if (start != nullptr) *start = part + CallerUnits<Face>(units, found.start);
                if (end != nullptr) *end = part + CallerUnits<Face>(units, found.end);
                if (moment != nullptr) *moment = read;
                return HORALUX_OK;
            }
        }
        part = partEnd + 1;
    }
    if (error != nullptr) error->status = HORALUX_NOT_FOUND;
    return HORALUX_NOT_FOUND;
}

// What an echo is written into: the caller's buffer while it has room, and the
// count of every unit it takes, so that a result too long says its length.
template <typename Face>
struct EchoSink {
    typename Face::Unit* result;
    size_t capacity;  // units of `result`, the terminator's included
    size_t length;

    void Append(const char16_t* units, size_t count) {
        if constexpr (std::is_same_v<typename Face::Unit, char>) {
            char bytes[3 * MaxShownUnits + 1];
            const char16_t* p = units;
            const size_t n = EncodeUtf8Text(p, units + count, units + count, bytes);
            if (result != nullptr && length + n < capacity) std::memcpy(result + length, bytes, n);
            length += n;
        } else {
            if (result != nullptr && length + count < capacity) std::memcpy(result + length, units, count * 2);
            length += count;
        }
    }
};

template <typename Face>
horalux_status EchoCall(const typename Face::Unit* textIn, int64_t caret, typename Face::Unit* result, size_t capacity,
                        size_t* length, horalux_error* error) {
    ClearError(error);
    char16_t buffer[TextCapacity];
    const char16_t* text = nullptr;
    if (!Face::Take(textIn, buffer, text, u"the text", error)) return HORALUX_BAD_ARGUMENT;
    EchoSink<Face> sink{result, capacity, 0};
    size_t column = 0;
    int64_t offset = 0;  // the caller's units before `p`
    const char16_t* const end = TextEnd(text);
    for (const char16_t* p = text; p < end;) {
        const char16_t* const start = p;
        const ShownCharacter shown = ShowCharacter(p, end, false);
        sink.Append(shown.units, shown.count);
        if (offset < caret) column += shown.columns;
        offset += Face::Offset(start, p);
    }
    if (caret >= 0) {
        sink.Append(u"\n", 1);
        const char16_t space = u' ';
        for (size_t i = 0; i < column; ++i) sink.Append(&space, 1);
        sink.Append(u"^", 1);
    }
    if (result == nullptr || sink.length + 1 > capacity) {
        return Utf8::TooSmall(sink.length, std::is_same_v<typename Face::Unit, char> ? u"bytes" : u"units", error,
                              capacity, length);
    }
    result[sink.length] = 0;
    if (length != nullptr) *length = sink.length;
    return HORALUX_OK;
}

const char* StatusText(int32_t status) {
    switch (status) {
        case HORALUX_OK: return "done";
        case HORALUX_BAD_TEXT: return "the text cannot be read";
        case HORALUX_BAD_FORMAT: return "the format is refused";
        case HORALUX_BAD_MOMENT: return "the moment is not one of the calendar's";
        case HORALUX_SKIPPED_TIME: return "the zone skips that local time";
        case HORALUX_RESULT_TOO_LONG: return "the result is longer than 8191 UTF-16 units";
        case HORALUX_BUFFER_TOO_SMALL: return "the buffer is too small for the result";
        case HORALUX_UNKNOWN_ZONE: return "no such time zone";
        case HORALUX_UNKNOWN_LOCALE: return "no such locale";
        case HORALUX_BAD_ARGUMENT: return "an argument of the call is missing or not valid";
        case HORALUX_NO_MEMORY: return "no memory";
        case HORALUX_NOT_FOUND: return "no timestamp in the text";
        default: return "unknown status";
    }
}

}  // namespace
}  // namespace horalux

using horalux::Utf16;
using horalux::Utf8;

extern "C" {

const char* horalux_version(void) { return HORALUX_VERSION_TEXT; }

static_assert(HORALUX_VERSION_NUMBER == HORALUX_VERSION_MAJOR * 1000000 + HORALUX_VERSION_MINOR * 10000 +
                                            HORALUX_VERSION_BUILD * 100 + HORALUX_VERSION_REVISION,
              "the header's version number is the release's");

int32_t horalux_version_number(void) { return HORALUX_VERSION_NUMBER; }

const char* horalux_status_text(horalux_status status) { return horalux::StatusText(status); }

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


horalux_writer* horalux_prepare_writer(const horalux_context* context, const char* format, horalux_error* error) {
    return horalux::PrepareWriter<Utf8>(context, format, error);
}

horalux_writer* horalux_prepare_writer_utf16(const horalux_context* context, const uint16_t* format,
                                             horalux_error* error) {
    return horalux::PrepareWriter<Utf16>(context, format, error);
}

void horalux_writer_free(horalux_writer* writer) { horalux::FreeWriter(writer); }

uint32_t horalux_writer_depends(const horalux_writer* writer) { return writer != nullptr ? writer->depends : 0; }

horalux_status horalux_writer_instant(const horalux_writer* writer, int64_t seconds, int32_t nanoseconds, char* result,
                                      size_t capacity, size_t* length, horalux_error* error) {
    return horalux::WriterInstant<Utf8>(writer, seconds, nanoseconds, result, capacity, length, error);
}

horalux_status horalux_writer_instant_utf16(const horalux_writer* writer, int64_t seconds, int32_t nanoseconds,
                                            uint16_t* result, size_t capacity, size_t* length, horalux_error* error) {
    return horalux::WriterInstant<Utf16>(writer, seconds, nanoseconds, result, capacity, length, error);
}

horalux_status horalux_writer_fields(const horalux_writer* writer, const horalux_fields* fields, int32_t occurrence,
                                     char* result, size_t capacity, size_t* length, horalux_error* error) {
    return horalux::WriterFields<Utf8>(writer, fields, occurrence, result, capacity, length, error);
}

horalux_status horalux_writer_fields_utf16(const horalux_writer* writer, const horalux_fields* fields,
                                           int32_t occurrence, uint16_t* result, size_t capacity, size_t* length,
                                           horalux_error* error) {
    return horalux::WriterFields<Utf16>(writer, fields, occurrence, result, capacity, length, error);
}

horalux_status horalux_writer_instants(const horalux_writer* writer, const int64_t* values, size_t count, int32_t unit,
                                       char* data, size_t capacity, int64_t* offsets, size_t* done,
                                       horalux_error* error) {
    return horalux::WriterInstants<Utf8>(writer, values, count, unit, data, capacity, offsets, done, error);
}

horalux_status horalux_writer_instants_utf16(const horalux_writer* writer, const int64_t* values, size_t count,
                                             int32_t unit, uint16_t* data, size_t capacity, int64_t* offsets,
                                             size_t* done, horalux_error* error) {
    return horalux::WriterInstants<Utf16>(writer, values, count, unit, data, capacity, offsets, done, error);
}

horalux_reader* horalux_prepare_reader(const horalux_context* context, const char* const* input_formats, size_t count,
                                       horalux_error* error) {
    return horalux::PrepareReader<Utf8>(context, input_formats, count, error);
}

horalux_reader* horalux_prepare_reader_utf16(const horalux_context* context, const uint16_t* const* input_formats,
                                             size_t count, horalux_error* error) {
    return horalux::PrepareReader<Utf16>(context, input_formats, count, error);
}

void horalux_reader_free(horalux_reader* reader) { horalux::FreeReader(reader); }

uint32_t horalux_reader_depends(const horalux_reader* reader) { return reader != nullptr ? reader->depends : 0; }

horalux_status horalux_reader_read(const horalux_reader* reader, const char* text, size_t length,
                                   const horalux_moment* reference, horalux_moment* moment, horalux_error* error) {
    return horalux::ReaderRead<Utf8>(reader, text, length, reference, moment, error);
}

horalux_status horalux_reader_read_utf16(const horalux_reader* reader, const uint16_t* text, size_t length,
                                         const horalux_moment* reference, horalux_moment* moment,
                                         horalux_error* error) {
    return horalux::ReaderRead<Utf16>(reader, text, length, reference, moment, error);
}

horalux_status horalux_reader_find(const horalux_reader* reader, const char* text, size_t length,
                                   const horalux_moment* reference, size_t* start, size_t* end, horalux_moment* moment,
                                   horalux_error* error) {
    return horalux::ReaderFind<Utf8>(reader, text, length, reference, start, end, moment, error);
}

horalux_status horalux_reader_find_utf16(const horalux_reader* reader, const uint16_t* text, size_t length,
                                         const horalux_moment* reference, size_t* start, size_t* end,
                                         horalux_moment* moment, horalux_error* error) {
    return horalux::ReaderFind<Utf16>(reader, text, length, reference, start, end, moment, error);
}

horalux_status horalux_reader_instants(const horalux_reader* reader, const char* data, const int64_t* offsets,
                                       size_t count, const horalux_moment* reference, int32_t unit, int64_t* values,
                                       size_t* done, horalux_error* error) {
    return horalux::ReaderInstants<Utf8>(reader, data, offsets, count, reference, unit, values, done, error);
}

horalux_status horalux_reader_instants_utf16(const horalux_reader* reader, const uint16_t* data,
                                             const int64_t* offsets, size_t count, const horalux_moment* reference,
                                             int32_t unit, int64_t* values, size_t* done, horalux_error* error) {
    return horalux::ReaderInstants<Utf16>(reader, data, offsets, count, reference, unit, values, done, error);
}

horalux_status horalux_echo(const char* text, int64_t caret, char* result, size_t capacity, size_t* length,
                            horalux_error* error) {
    return horalux::EchoCall<Utf8>(text, caret, result, capacity, length, error);
}

horalux_status horalux_echo_utf16(const uint16_t* text, int64_t caret, uint16_t* result, size_t capacity,
                                  size_t* length, horalux_error* error) {
    return horalux::EchoCall<Utf16>(text, caret, result, capacity, length, error);
}

horalux_status horalux_find_local_time(const horalux_context* context, const horalux_fields* local,
                                       horalux_local_time* found, horalux_error* error) {
    return horalux::FindLocalTimeCall(context, local, found, error);
}

}  // extern "C"
