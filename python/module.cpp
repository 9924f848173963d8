// horalux._horalux: the library's writes and reads for Python, through its C
// interface alone. Python's values are turned into the library's (an instant,
// fields, a text) at the edge, and each result becomes a str. Columns are
// written and read a chunk at a time without the GIL, by as many threads as the
// caller allows, through the buffer protocol: NumPy is not needed to build the
// module, and the package hands its arrays over as buffers of int64 values, of
// objects and of UCS-4 texts.
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <datetime.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <clocale>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "horalux.h"

namespace {

// The longest result in UTF-8: a UTF-16 unit is at most three bytes (a pair of
// them four), and the terminator.
constexpr size_t ResultBytes = size_t(HORALUX_MAX_RESULT_UNITS) * 3 + 1;
// The longest text the library reads, in UTF-8.
constexpr size_t LongestTextBytes = size_t(HORALUX_MAX_TEXT_UNITS) * 3;

constexpr int64_t SecondsPerDay = 86400;
constexpr int64_t NanosecondsPerSecond = 1000000000;
constexpr int64_t MicrosecondsPerSecond = 1000000;
// NumPy's NaT, which the library's columns take too.
constexpr int64_t NotATime = INT64_MIN;

int64_t FloorDivide(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
int64_t FloorModulo(int64_t a, int64_t b) { return a - FloorDivide(a, b) * b; }

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, for any
// year an int64 of days holds (Howard Hinnant's days_from_civil).
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
    year -= month <= 2;
    const int64_t era = FloorDivide(year, 400);
    const int64_t yearOfEra = year - era * 400;                                    // [0, 399]
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;  // [0, 365]
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;  // [0, 146096]
    return era * 146097 + dayOfEra - 719468;
}

struct CivilDate {
    int64_t year;
    int32_t month;  // [1, 12]
    int32_t day;    // [1, 31]
};

// The date of a day counted from 1970-01-01 (Howard Hinnant's civil_from_days).
CivilDate CivilFromDays(int64_t days) {
    days += 719468;
    const int64_t era = FloorDivide(days, 146097);
    const int64_t dayOfEra = days - era * 146097;                                               // [0, 146096]
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;  // [0, 399]
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);  // [0, 365]
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;                                       // [0, 11]
    const int32_t day = int32_t(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    const int32_t month = int32_t(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    return {yearOfEra + era * 400 + (month <= 2), month, day};
}

// A year as the library's fields take it: one outside int32 is far outside the
// calendar's years either way, and the library refuses it as such.
int32_t FieldYear(int64_t year) {
    if (year > INT32_MAX) return INT32_MAX;
    if (year < INT32_MIN) return INT32_MIN;
    return int32_t(year);
}

// The local fields of seconds since 1970 read as UTC, and a nanosecond.
horalux_fields FieldsOfSeconds(int64_t seconds, int32_t nanosecond) {
    const int64_t days = FloorDivide(seconds, SecondsPerDay);
    const int64_t ofDay = seconds - days * SecondsPerDay;  // [0, 86399]
    const CivilDate date = CivilFromDays(days);
    return horalux_fields{FieldYear(date.year),  date.month,           date.day,   int32_t(ofDay / 3600),
                          int32_t(ofDay / 60 % 60), int32_t(ofDay % 60), nanosecond, 0};
}

// ---- The package's helpers ----

// An attribute of the package horalux, looked up once: the class Error, and the
// functions that read Python's zones and NumPy's scalars for the module.
PyObject* PackageAttribute(const char* name, PyObject*& kept) {
    if (kept == nullptr) {
        PyObject* package = PyImport_ImportModule("horalux");
        if (package == nullptr) return nullptr;
        kept = PyObject_GetAttrString(package, name);
        Py_DECREF(package);
    }
    return kept;
}

PyObject* ErrorClass() {
    static PyObject* kept = nullptr;
    return PackageAttribute("Error", kept);
}

// ---- Errors ----

// The texts a call's caret can stand in, by the place the library names.
struct CaretTexts {
    PyObject* text;                    // HORALUX_AT_TEXT
    PyObject* format;                  // HORALUX_AT_FORMAT
    PyObject* const* inputFormats;     // HORALUX_AT_INPUT_FORMAT
    size_t inputFormatCount;
};

// The index in Python characters of the UTF-8 byte offset `caret` of `text`.
Py_ssize_t CharacterIndex(PyObject* text, int64_t caret) {
    Py_ssize_t size = 0;
    const char* bytes = PyUnicode_AsUTF8AndSize(text, &size);
    if (bytes == nullptr) return -1;
    if (caret > size) caret = size;
    Py_ssize_t index = 0;
    for (int64_t i = 0; i < caret; ++i) index += (static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80;
    return index;
}

// Raises horalux.Error(message, text, caret, status, row) from the library's
// error; `row` is the value's place in a column, or -1.
void RaiseError(const horalux_error& error, const CaretTexts& texts, Py_ssize_t row = -1) {
    PyObject* text = nullptr;
    if (error.caret >= 0) {
        if (error.place == HORALUX_AT_TEXT) text = texts.text;
        if (error.place == HORALUX_AT_FORMAT) text = texts.format;
        if (error.place == HORALUX_AT_INPUT_FORMAT && error.input_format >= 0 &&
            size_t(error.input_format) < texts.inputFormatCount) {
            text = texts.inputFormats[error.input_format];
        }
    }
    PyObject* errorClass = ErrorClass();
    if (errorClass == nullptr) return;
    PyObject* rowObject = row >= 0 ? PyLong_FromSsize_t(row) : (Py_INCREF(Py_None), Py_None);
    if (rowObject == nullptr) return;
    PyObject* instance = nullptr;
    if (text != nullptr) {
        const Py_ssize_t caret = CharacterIndex(text, error.caret);
        if (caret >= 0) {
            instance = PyObject_CallFunction(errorClass, "sOniO", error.message, text, caret, int(error.status),
                                             rowObject);
        }
    } else {
        // A value of a column is named by its text, where it has one, caret or none.
        PyObject* named = row >= 0 && texts.text != nullptr ? texts.text : Py_None;
        instance = PyObject_CallFunction(errorClass, "sOOiO", error.message, named, Py_None, int(error.status),
                                         rowObject);
    }
    Py_DECREF(rowObject);
    if (instance == nullptr) return;
    PyErr_SetObject(errorClass, instance);
    Py_DECREF(instance);
}

void RaiseError(const horalux_error& error) { RaiseError(error, CaretTexts{}); }

// A library error of the module's own making, for what no call of the library
// refuses (a local time repeated, under ambiguous="raise").
horalux_error OwnError(int32_t status, const char* message) {
    horalux_error error{};
    error.status = status;
    error.place = HORALUX_AT_NOTHING;
    error.caret = -1;
    std::snprintf(error.message, sizeof error.message, "%s", message);
    return error;
}

// The UTF-8 of a str argument, or an exception naming it: a str that is not one,
// or one with a NUL, which would end it early.
const char* Utf8Argument(PyObject* object, const char* what) {
    if (!PyUnicode_Check(object)) {
        PyErr_Format(PyExc_TypeError, "%s must be a str, not %.100s", what, Py_TYPE(object)->tp_name);
        return nullptr;
    }
    Py_ssize_t size = 0;
    const char* text = PyUnicode_AsUTF8AndSize(object, &size);
    if (text != nullptr && std::memchr(text, 0, size_t(size)) != nullptr) {
        PyErr_Format(PyExc_ValueError, "%s holds a NUL character", what);
        return nullptr;
    }
    return text;
}

// The UTF-16 units of a str, a character beyond the first plane as a pair.
std::u16string UnitsOf(PyObject* text) {
    const Py_ssize_t length = PyUnicode_GET_LENGTH(text);
    const int kind = PyUnicode_KIND(text);
    const void* data = PyUnicode_DATA(text);
    std::u16string units;
    units.reserve(size_t(length));
    for (Py_ssize_t i = 0; i < length; ++i) {
        const Py_UCS4 cp = PyUnicode_READ(kind, data, i);
        if (cp >= 0x10000) {
            units.push_back(char16_t(0xD800 + ((cp - 0x10000) >> 10)));
            units.push_back(char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            units.push_back(char16_t(cp));
        }
    }
    return units;
}

// ---- Contexts ----

using Context = std::shared_ptr<horalux_context>;

// A name given by the caller, or the process's own zone or locale. The
// process's zone is the one TZ named when its context was made, and is kept, as
// Python's time module keeps it until time.tzset(); its locale is the one
// LC_TIME has at each call, so the process's is keyed by that locale's name, and
// a program that calls setlocale gets a context of the new one.
struct ContextKey {
    std::string zone;
    std::string locale;
    bool processZone;
    bool processLocale;

    bool operator==(const ContextKey& other) const {
        return zone == other.zone && locale == other.locale && processZone == other.processZone &&
               processLocale == other.processLocale;
    }
};

// Contexts made once for each zone and locale a program uses, the least recently
// used one making room. A context in use by a call without the GIL is held by
// that call's reference, so that dropping it here never frees it under the call.
constexpr size_t CachedContexts = 16;

struct CachedContext {
    ContextKey key;
    Context context;
    uint64_t used;
};

std::mutex cacheLock;
CachedContext cache[CachedContexts];
uint64_t cacheClock;

// The name of a zone the caller gave as an object (a zoneinfo, pytz or dateutil
// zone, datetime.timezone.utc): the package's _zone_name reads it. A new
// reference to a str or None.
PyObject* ZoneName(PyObject* zone) {
    if (zone == Py_None || PyUnicode_Check(zone)) {
        Py_INCREF(zone);
        return zone;
    }
    static PyObject* kept = nullptr;
    PyObject* zoneName = PackageAttribute("_zone_name", kept);
    if (zoneName == nullptr) return nullptr;
    return PyObject_CallOneArg(zoneName, zone);
}

Context OpenNamedContext(PyObject* zone, PyObject* locale) {
    ContextKey key{};
    if (zone == Py_None) {
        key.processZone = true;
    } else {
        const char* name = Utf8Argument(zone, "tz");
        if (name == nullptr) return nullptr;
        key.zone = name;
    }
    if (locale == Py_None) {
        const char* current = setlocale(LC_TIME, nullptr);
        key.processLocale = true;
        key.locale = current == nullptr ? "C" : current;
    } else {
        const char* name = Utf8Argument(locale, "locale");
        if (name == nullptr) return nullptr;
        key.locale = name;
    }

    std::lock_guard<std::mutex> hold(cacheLock);
    CachedContext* oldest = &cache[0];
    for (CachedContext& cached : cache) {
        if (cached.context && cached.key == key) {
            cached.used = ++cacheClock;
            return cached.context;
        }
        if (!cached.context || (oldest->context && cached.used < oldest->used)) oldest = &cached;
    }
    horalux_error error{};
    horalux_context* made = horalux_open(key.processZone ? nullptr : key.zone.c_str(),
                                         key.processLocale ? nullptr : key.locale.c_str(), &error);
    if (made == nullptr) {
        RaiseError(error);
        return nullptr;
    }
    oldest->key = key;
    oldest->context = Context(made, horalux_close);
    oldest->used = ++cacheClock;
    return oldest->context;
}

// The context of a zone (a name, a zone object, or None for the process's) and
// a locale (None for the process's), from the cache or made now.
Context OpenContext(PyObject* zone, PyObject* locale) {
    PyObject* name = ZoneName(zone);
    if (name == nullptr) return nullptr;
    Context context = OpenNamedContext(name, locale);
    Py_DECREF(name);
    return context;
}

// A writer or a reader, freed with the call that made it.
using Writer = std::unique_ptr<horalux_writer, void (*)(horalux_writer*)>;
using Reader = std::unique_ptr<horalux_reader, void (*)(horalux_reader*)>;

// Whether UTF-8 bytes are all ASCII, eight at a time.
bool IsAscii(const char* bytes, size_t length) {
    uint64_t high = 0;
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t eight;
        std::memcpy(&eight, bytes + i, 8);
        high |= eight;
    }
    for (; i < length; ++i) high |= static_cast<unsigned char>(bytes[i]);
    return (high & 0x8080808080808080u) == 0;
}

// A str of UTF-8 bytes that the library wrote, `ascii` when they are known to
// be: ASCII, the usual result, is copied into a str of one byte a character.
PyObject* Text(const char* bytes, size_t length, bool ascii) {
    if (ascii || IsAscii(bytes, length)) {
        PyObject* text = PyUnicode_New(Py_ssize_t(length), 127);
        if (text != nullptr) std::memcpy(PyUnicode_1BYTE_DATA(text), bytes, length);
        return text;
    }
    return PyUnicode_DecodeUTF8(bytes, Py_ssize_t(length), "strict");
}

PyObject* Text(const char* bytes, size_t length) { return Text(bytes, length, false); }

// ---- The zone of an aware datetime ----

bool IsPosixNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-';
}

// The POSIX TZ text of a zone that keeps `offset` seconds east of UTC, named
// `name` where a POSIX TZ text can hold it (three to 31 letters, digits, '+' and
// '-'), else by its offset ("+0530").
std::string FixedZone(int32_t offset, const char* name) {
    const char sign = offset < 0 ? '-' : '+';
    const int32_t magnitude = offset < 0 ? -offset : offset;  // [0, 86399]
    const int hours = magnitude / 3600, minutes = magnitude / 60 % 60, seconds = magnitude % 60;
    char numeric[16];
    if (seconds != 0) {
        std::snprintf(numeric, sizeof numeric, "%c%02d%02d%02d", sign, hours, minutes, seconds);
    } else {
        std::snprintf(numeric, sizeof numeric, "%c%02d%02d", sign, hours, minutes);
    }
    std::string shownName = numeric;
    if (name != nullptr) {
        const size_t length = std::strlen(name);
        bool fits = length >= 3 && length <= 31;
        for (size_t i = 0; fits && i < length; ++i) fits = IsPosixNameCharacter(name[i]);
        if (fits) shownName = name;
    }
    // POSIX counts the offset west of UTC.
    char west[24];
    std::snprintf(west, sizeof west, "%s%d:%02d:%02d", offset > 0 ? "-" : "", hours, minutes, seconds);
    return "<" + shownName + ">" + west;
}

// The offset of an aware datetime in microseconds east of UTC, or false with
// *aware false for a naive one; false with an exception when utcoffset() fails.
bool UtcOffset(PyObject* value, bool& aware, int64_t& microseconds, PyObject** name) {
    aware = false;
    if (PyDateTime_DATE_GET_TZINFO(value) == Py_None) return true;
    PyObject* offset = PyObject_CallMethod(value, "utcoffset", nullptr);
    if (offset == nullptr) return false;
    if (offset == Py_None) {
        Py_DECREF(offset);
        return true;
    }
    if (!PyDelta_Check(offset)) {
        Py_DECREF(offset);
        PyErr_SetString(PyExc_TypeError, "utcoffset() must return a timedelta");
        return false;
    }
    microseconds = (int64_t(PyDateTime_DELTA_GET_DAYS(offset)) * SecondsPerDay +
                    PyDateTime_DELTA_GET_SECONDS(offset)) * MicrosecondsPerSecond +
                   PyDateTime_DELTA_GET_MICROSECONDS(offset);
    Py_DECREF(offset);
    aware = true;
    if (name != nullptr) {
        *name = PyObject_CallMethod(value, "tzname", nullptr);
        if (*name == nullptr) return false;
    }
    return true;
}

// ---- datetime64 values ----

// How the values of a datetime64 array count: in whole units of
// `secondsPerUnit` seconds, or of 1 / `unitsPerSecond` seconds, or in months;
// each value counts `multiple` of them. `library` is the library's unit when
// the values are in one of its own (s, ms, us, ns, a multiple of one), and
// `exact` when they are that unit itself.
struct Unit {
    enum Kind { Seconds, Fractions, Months } kind;
    int64_t secondsPerUnit;
    int64_t unitsPerSecond;
    int64_t multiple;
    int32_t library;
    bool exact;
};

struct UnitName {
    const char* name;
    Unit unit;
};

// NumPy's units by the names numpy.datetime_data gives them, and the library's
// unit each is written in: the finest that holds what the unit gives.
constexpr UnitName UnitNames[] = {
    {"Y", {Unit::Months, 0, 0, 12, HORALUX_SECONDS, false}},
    {"M", {Unit::Months, 0, 0, 1, HORALUX_SECONDS, false}},
    {"W", {Unit::Seconds, 7 * SecondsPerDay, 0, 1, HORALUX_SECONDS, false}},
    {"D", {Unit::Seconds, SecondsPerDay, 0, 1, HORALUX_SECONDS, false}},
    {"h", {Unit::Seconds, 3600, 0, 1, HORALUX_SECONDS, false}},
    {"m", {Unit::Seconds, 60, 0, 1, HORALUX_SECONDS, false}},
    {"s", {Unit::Seconds, 1, 0, 1, HORALUX_SECONDS, true}},
    {"ms", {Unit::Fractions, 0, 1000, 1, HORALUX_MILLISECONDS, true}},
    {"us", {Unit::Fractions, 0, 1000000, 1, HORALUX_MICROSECONDS, true}},
    {"ns", {Unit::Fractions, 0, 1000000000, 1, HORALUX_NANOSECONDS, true}},
    {"ps", {Unit::Fractions, 0, 1000000000000, 1, HORALUX_NANOSECONDS, false}},
    {"fs", {Unit::Fractions, 0, 1000000000000000, 1, HORALUX_NANOSECONDS, false}},
    {"as", {Unit::Fractions, 0, 1000000000000000000, 1, HORALUX_NANOSECONDS, false}},
};

// The unit of a datetime64 dtype, from numpy.datetime_data's name and count;
// false with a TypeError for another (generic: a unit-less array holds only NaT).
bool UnitOf(const char* name, int64_t multiple, Unit& unit) {
    for (const UnitName& known : UnitNames) {
        if (std::strcmp(known.name, name) != 0 || multiple < 1) continue;
        unit = known.unit;
        if (multiple != 1) unit.exact = false;
        if (__builtin_mul_overflow(unit.multiple, multiple, &unit.multiple)) break;
        return true;
    }
    PyErr_Format(PyExc_TypeError, "datetime64 values of the unit %d%s cannot be written", int(multiple), name);
    return false;
}

// The seconds and nanosecond of a datetime64 value that is not NaT; false
// when they are outside what int64 seconds hold.
bool SplitValue(int64_t value, const Unit& unit, int64_t& seconds, int32_t& nanosecond) {
    int64_t n = 0;
    nanosecond = 0;
    if (unit.kind == Unit::Months) {
        int64_t months = 0;
        if (__builtin_mul_overflow(value, unit.multiple, &months)) return false;
        const int64_t year = 1970 + FloorDivide(months, 12);
        if (year < -1000000000 || year > 1000000000) return false;
        seconds = DaysFromCivil(year, FloorModulo(months, 12) + 1, 1) * SecondsPerDay;
        return true;
    }
    if (unit.kind == Unit::Seconds) {
        return !__builtin_mul_overflow(value, unit.multiple, &n) &&
               !__builtin_mul_overflow(n, unit.secondsPerUnit, &seconds);
    }
    int64_t ticks = 0;
    if (__builtin_mul_overflow(value, unit.multiple, &ticks)) return false;
    seconds = FloorDivide(ticks, unit.unitsPerSecond);
    const int64_t fraction = ticks - seconds * unit.unitsPerSecond;  // [0, unitsPerSecond)
    n = unit.unitsPerSecond <= NanosecondsPerSecond ? fraction * (NanosecondsPerSecond / unit.unitsPerSecond)
                                                    : fraction / (unit.unitsPerSecond / NanosecondsPerSecond);
    nanosecond = int32_t(n);
    return true;
}

// The values of the library's unit in a second.
int64_t PerSecond(int32_t unit) {
    int64_t perSecond = 1;
    for (int32_t i = 0; i < unit; ++i) perSecond *= 10;
    return perSecond;
}

// An instant in the library's unit, rounded down; false when it does not fit.
bool InUnit(int64_t seconds, int32_t nanosecond, int32_t unit, int64_t& value) {
    const int64_t perSecond = PerSecond(unit);
    int64_t fraction = nanosecond / (NanosecondsPerSecond / perSecond);  // [0, perSecond)
    // Before 1970 the fraction counts back from the next second, so that the
    // earliest instants of the unit do not overflow on the way.
    if (seconds < 0 && fraction > 0) {
        seconds += 1;
        fraction -= perSecond;
    }
    int64_t whole = 0;
    return !__builtin_mul_overflow(seconds, perSecond, &whole) && !__builtin_add_overflow(whole, fraction, &value) &&
           value != NotATime;
}

// ---- What a value names ----

// A value of format(): an instant, fields of a local time (whose repeated hour
// is the occurrence `fold` names), or a text.
struct Moment {
    enum Kind { Instant, LocalFields, Text } kind;
    int64_t seconds;
    int32_t nanoseconds;
    horalux_fields fields;
    int fold;
    const char* text;
};

horalux_fields LocalFieldsOf(int64_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                             int32_t second, int32_t nanosecond) {
    return horalux_fields{FieldYear(year), month, day, hour, minute, second, nanosecond, 0};
}

// The nanoseconds below the microsecond of a pandas Timestamp, a subclass of
// datetime; 0 for any other datetime.
bool NanosecondOf(PyObject* value, int32_t& nanosecond) {
    nanosecond = 0;
    if (PyDateTime_CheckExact(value)) return true;
    PyObject* extra = PyObject_GetAttrString(value, "nanosecond");
    if (extra == nullptr) {
        PyErr_Clear();
        return true;
    }
    const long n = PyLong_Check(extra) ? PyLong_AsLong(extra) : 0;
    Py_DECREF(extra);
    if (n == -1 && PyErr_Occurred()) return false;
    if (n > 0 && n < 1000) nanosecond = int32_t(n);
    return true;
}

// pandas' NaT is a datetime too, and names no moment.
bool IsNotATime(PyObject* value) { return std::strstr(Py_TYPE(value)->tp_name, "NaTType") != nullptr; }

// The moment of a datetime: a naive one is a local time of the context's zone,
// an aware one its instant. `ownZone` is set to the zone an aware one is written
// in when the caller gives none: its own offset.
bool MomentOfDatetime(PyObject* value, Moment& moment, std::string& ownZone, bool& aware) {
    if (IsNotATime(value)) {
        PyErr_SetString(PyExc_ValueError, "NaT names no moment to write");
        return false;
    }
    int32_t nanosecond = 0;
    if (!NanosecondOf(value, nanosecond)) return false;
    int64_t offset = 0;
    PyObject* name = nullptr;
    if (!UtcOffset(value, aware, offset, &name)) return false;
    const int64_t year = PyDateTime_GET_YEAR(value);
    const int32_t month = PyDateTime_GET_MONTH(value), day = PyDateTime_GET_DAY(value);
    const int32_t hour = PyDateTime_DATE_GET_HOUR(value), minute = PyDateTime_DATE_GET_MINUTE(value);
    const int32_t second = PyDateTime_DATE_GET_SECOND(value);
    const int32_t microsecond = PyDateTime_DATE_GET_MICROSECOND(value);
    if (!aware) {
        moment.kind = Moment::LocalFields;
        moment.fields = LocalFieldsOf(year, month, day, hour, minute, second, microsecond * 1000 + nanosecond);
        moment.fold = PyDateTime_DATE_GET_FOLD(value);
        return true;
    }
    // Years 1 to 9999 and an offset under a day: well inside int64 microseconds.
    const int64_t local = ((DaysFromCivil(year, month, day) * SecondsPerDay + hour * 3600 + minute * 60 + second) *
                           MicrosecondsPerSecond) + microsecond;
    const int64_t instant = local - offset;
    moment.kind = Moment::Instant;
    moment.seconds = FloorDivide(instant, MicrosecondsPerSecond);
    moment.nanoseconds = int32_t(FloorModulo(instant, MicrosecondsPerSecond) * 1000) + nanosecond;
    const char* nameText = name != nullptr && PyUnicode_Check(name) ? PyUnicode_AsUTF8(name) : nullptr;
    if (nameText == nullptr) PyErr_Clear();
    ownZone = FixedZone(int32_t(FloorDivide(offset, MicrosecondsPerSecond)), nameText);
    Py_XDECREF(name);
    return true;
}

// Seconds since 1970 of a float, to the microsecond, halves to even, as
// datetime.fromtimestamp takes them.
bool MomentOfFloat(double value, Moment& moment) {
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18) {
        PyErr_SetString(PyExc_OverflowError, "seconds since 1970 out of range");
        return false;
    }
    double whole = std::floor(value);
    double microseconds = std::nearbyint((value - whole) * 1e6);
    if (microseconds >= 1e6) {
        whole += 1;
        microseconds -= 1e6;
    }
    moment.kind = Moment::Instant;
    moment.seconds = int64_t(whole);
    moment.nanoseconds = int32_t(microseconds) * 1000;
    return true;
}

// Seconds since 1970 of an int, or of any integer that says it is one (NumPy's).
bool MomentOfInteger(PyObject* value, Moment& moment) {
    PyObject* number = PyNumber_Index(value);
    if (number == nullptr) return false;
    int overflow = 0;
    const long long seconds = PyLong_AsLongLongAndOverflow(number, &overflow);
    Py_DECREF(number);
    if (overflow != 0) {
        PyErr_SetString(PyExc_OverflowError, "seconds since 1970 out of range");
        return false;
    }
    if (seconds == -1 && PyErr_Occurred()) return false;
    moment.kind = Moment::Instant;
    moment.seconds = seconds;
    moment.nanoseconds = 0;
    return true;
}

// A NumPy datetime64 scalar, a local time as the values of a naive array are:
// the package's _datetime64_parts gives its integer and unit.
bool IsDatetime64(PyObject* value) { return std::strcmp(Py_TYPE(value)->tp_name, "numpy.datetime64") == 0; }

bool MomentOfDatetime64(PyObject* value, Moment& moment) {
    static PyObject* kept = nullptr;
    PyObject* parts = PackageAttribute("_datetime64_parts", kept);
    if (parts == nullptr) return false;
    PyObject* found = PyObject_CallOneArg(parts, value);
    if (found == nullptr) return false;
    long long integer = 0, multiple = 0;
    const char* name = nullptr;
    const bool read = PyArg_ParseTuple(found, "Lsl:_datetime64_parts", &integer, &name, &multiple) != 0;
    Unit unit{};
    int64_t seconds = 0;
    int32_t nanosecond = 0;
    bool made = read && UnitOf(name, multiple, unit);
    Py_DECREF(found);
    if (!made) return false;
    if (integer == NotATime) {
        PyErr_SetString(PyExc_ValueError, "NaT names no moment to write");
        return false;
    }
    if (!SplitValue(integer, unit, seconds, nanosecond)) {
        PyErr_SetString(PyExc_OverflowError, "the datetime64 value is out of range");
        return false;
    }
    moment.kind = Moment::LocalFields;
    moment.fields = FieldsOfSeconds(seconds, nanosecond);
    moment.fold = 0;
    return true;
}

// Writes local fields with the zone in force at them; a local time the zone
// repeats as the occurrence `fold` names, as Python means it.
horalux_status WriteLocal(const horalux_context* context, const horalux_fields& fields, int fold, const char* format,
                          char* result, size_t capacity, size_t* length, horalux_error* error) {
    horalux_local_time found{};
    if (horalux_find_local_time(context, &fields, &found, nullptr) == HORALUX_OK && found.occurrences == 2) {
        return horalux_write_instant(context, fold != 0 ? found.second_seconds : found.first_seconds,
                                     fields.nanosecond, format, result, capacity, length, error);
    }
    return horalux_write_fields(context, &fields, format, result, capacity, length, error);
}

horalux_status WriteMoment(const horalux_context* context, const Moment& moment, const char* format, char* result,
                           size_t capacity, size_t* length, horalux_error* error) {
    switch (moment.kind) {
    case Moment::Instant:
        return horalux_write_instant(context, moment.seconds, moment.nanoseconds, format, result, capacity, length,
                                     error);
    case Moment::LocalFields:
        return WriteLocal(context, moment.fields, moment.fold, format, result, capacity, length, error);
    case Moment::Text:
        break;
    }
    return horalux_write_text(context, moment.text, format, result, capacity, length, error);
}

// ---- format ----

PyDoc_STRVAR(FormatDoc,
"format($module, /, value, format, tz=None, locale=None)\n--\n\n"
"Write a moment through a format of the Horalux language.\n\n"
"value is a datetime.datetime (a naive one is a local time in tz, its fold\n"
"choosing the occurrence of a repeated one; an aware one is its own instant,\n"
"written in tz when tz is given, else at its own UTC offset), a pandas\n"
"Timestamp (to the nanosecond), a datetime.date (midnight, local), a NumPy\n"
"datetime64 (a local time in tz), seconds since 1970 as an int, a NumPy\n"
"integer or a float, or a str of the plug-in's date-time language\n"
"(\"2024-03-05 13:45\", \"2024-W10-2T08:00Z\", \"@1709645100\", \"now\").\n\n"
"tz names a zone of the time zone database or a POSIX TZ text, or is a zone\n"
"object with a name (zoneinfo, pytz, dateutil, datetime.timezone.utc); locale\n"
"an installed locale; None is the process's own. Raises horalux.Error with the\n"
"tool's message when the value is refused or the result is longer than 8191\n"
"UTF-16 units.");

PyObject* Format(PyObject*, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"value", "format", "tz", "locale", nullptr};
    PyObject *value, *format, *zone = Py_None, *locale = Py_None;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "OO|OO:format", const_cast<char**>(keywords), &value, &format,
                                     &zone, &locale)) {
        return nullptr;
    }
    const char* formatText = Utf8Argument(format, "format");
    if (formatText == nullptr) return nullptr;

    Moment moment{};
    std::string ownZone;
    bool aware = false;
    if (PyDateTime_Check(value)) {
        if (!MomentOfDatetime(value, moment, ownZone, aware)) return nullptr;
    } else if (PyDate_Check(value)) {
        moment.kind = Moment::LocalFields;
        moment.fields = LocalFieldsOf(PyDateTime_GET_YEAR(value), PyDateTime_GET_MONTH(value),
                                      PyDateTime_GET_DAY(value), 0, 0, 0, 0);
    } else if (PyBool_Check(value)) {
        return PyErr_Format(PyExc_TypeError, "format() takes no bool");
    } else if (PyLong_Check(value)) {
        if (!MomentOfInteger(value, moment)) return nullptr;
    } else if (PyFloat_Check(value)) {
        if (!MomentOfFloat(PyFloat_AS_DOUBLE(value), moment)) return nullptr;
    } else if (PyUnicode_Check(value)) {
        moment.kind = Moment::Text;
        moment.text = Utf8Argument(value, "a date-time text");
        if (moment.text == nullptr) return nullptr;
    } else if (IsDatetime64(value)) {
        if (!MomentOfDatetime64(value, moment)) return nullptr;
    } else if (PyIndex_Check(value)) {
        if (!MomentOfInteger(value, moment)) return nullptr;
    } else {
        return PyErr_Format(PyExc_TypeError,
                            "format() takes a datetime, a date, a datetime64, seconds since 1970 (an integer or a "
                            "float) or a str, not %.100s",
                            Py_TYPE(value)->tp_name);
    }

    Context context;
    if (aware && zone == Py_None) {
        PyObject* ownZoneName = PyUnicode_FromString(ownZone.c_str());
        if (ownZoneName == nullptr) return nullptr;
        context = OpenContext(ownZoneName, locale);
        Py_DECREF(ownZoneName);
    } else {
        context = OpenContext(zone, locale);
    }
    if (!context) return nullptr;

    char result[ResultBytes];
    size_t length = 0;
    horalux_error error{};
    if (WriteMoment(context.get(), moment, formatText, result, sizeof result, &length, &error) != HORALUX_OK) {
        RaiseError(error, CaretTexts{moment.kind == Moment::Text ? value : nullptr, format, nullptr, 0});
        return nullptr;
    }
    return Text(result, length);
}

// ---- call ----

PyDoc_STRVAR(CallDoc,
"call($module, argument, /, tz=None, locale=None)\n--\n\n"
"Write what @HORALUX[argument] gives in Take Command.\n\n"
"argument is the plug-in's whole argument text, \"DATETIME,FORMAT\"; the result\n"
"is the tool's `horalux -t ARGUMENT` byte for byte. Raises horalux.Error with\n"
"the tool's message, its caret standing in the whole argument.");

PyObject* Call(PyObject*, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"", "tz", "locale", nullptr};
    PyObject *argument, *zone = Py_None, *locale = Py_None;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|OO:call", const_cast<char**>(keywords), &argument, &zone,
                                     &locale)) {
        return nullptr;
    }
    const char* text = Utf8Argument(argument, "argument");
    if (text == nullptr) return nullptr;
    const Context context = OpenContext(zone, locale);
    if (!context) return nullptr;
    char result[ResultBytes];
    size_t length = 0;
    horalux_error error{};
    if (horalux_call(context.get(), text, result, sizeof result, &length, &error) != HORALUX_OK) {
        RaiseError(error, CaretTexts{argument, nullptr, nullptr, 0});
        return nullptr;
    }
    return Text(result, length);
}

// ---- parse ----

// The input formats of a call as a tuple of str, which keeps their UTF-8
// alive, and their texts: None for none (the plug-in's language), a str, or a
// sequence of str tried in turn.
struct InputFormats {
    PyObject* tuple = nullptr;
    std::vector<const char*> texts;

    ~InputFormats() { Py_XDECREF(tuple); }

    bool Take(PyObject* inputFormat) {
        if (inputFormat == Py_None) {
            tuple = PyTuple_New(0);
        } else if (PyUnicode_Check(inputFormat)) {
            tuple = PyTuple_Pack(1, inputFormat);
        } else {
            tuple = PySequence_Tuple(inputFormat);
            if (tuple == nullptr && PyErr_ExceptionMatches(PyExc_TypeError)) {
                PyErr_Clear();
                PyErr_Format(PyExc_TypeError, "input_format must be a str, a sequence of str or None, not %.100s",
                             Py_TYPE(inputFormat)->tp_name);
            }
        }
        if (tuple == nullptr) return false;
        const Py_ssize_t count = PyTuple_GET_SIZE(tuple);
        texts.assign(size_t(count) + 1, nullptr);
        for (Py_ssize_t i = 0; i < count; ++i) {
            texts[size_t(i)] = Utf8Argument(PyTuple_GET_ITEM(tuple, i), "each input format");
            if (texts[size_t(i)] == nullptr) return false;
        }
        return true;
    }
    size_t Count() const { return size_t(PyTuple_GET_SIZE(tuple)); }
    PyObject* const* Items() const { return &PyTuple_GET_ITEM(tuple, 0); }
};

PyDoc_STRVAR(ParseDoc,
"parse($module, /, text, input_format, tz=None, locale=None)\n--\n\n"
"Read a date-time text with input formats of the Horalux language.\n\n"
"input_format is a str, or a sequence of str of which the first that reads the\n"
"whole text wins (as the tool's -i, given more than once), or None to read the\n"
"plug-in's date-time language. Fields the text does not give come from the\n"
"clock (this year, today) or from their start (midnight, the first of the\n"
"month); a local time is taken in tz. Returns an aware datetime.datetime at the\n"
"offset in force in tz at the moment read, to the microsecond.\n"
"Raises horalux.Error with the message and caret of the format that read\n"
"furthest.");

PyObject* Parse(PyObject*, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"text", "input_format", "tz", "locale", nullptr};
    PyObject *text, *inputFormat, *zone = Py_None, *locale = Py_None;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "OO|OO:parse", const_cast<char**>(keywords), &text,
                                     &inputFormat, &zone, &locale)) {
        return nullptr;
    }
    const char* textBytes = Utf8Argument(text, "text");
    if (textBytes == nullptr) return nullptr;
    InputFormats formats;
    if (!formats.Take(inputFormat)) return nullptr;
    const Context context = OpenContext(zone, locale);
    if (!context) return nullptr;
    horalux_moment moment{};
    horalux_error error{};
    if (horalux_read(context.get(), textBytes, formats.texts.data(), formats.Count(), &moment, &error) !=
        HORALUX_OK) {
        RaiseError(error, CaretTexts{text, nullptr, formats.Items(), formats.Count()});
        return nullptr;
    }

    PyObject* tzinfo = nullptr;
    if (moment.local.utc) {
        tzinfo = PyDateTime_TimeZone_UTC;
        Py_INCREF(tzinfo);
    } else {
        PyObject* offset = PyDelta_FromDSU(0, moment.offset, 0);
        if (offset == nullptr) return nullptr;
        tzinfo = PyTimeZone_FromOffset(offset);
        Py_DECREF(offset);
        if (tzinfo == nullptr) return nullptr;
    }
    const horalux_fields& f = moment.local;
    PyObject* result = PyDateTimeAPI->DateTime_FromDateAndTime(f.year, f.month, f.day, f.hour, f.minute, f.second,
                                                              f.nanosecond / 1000, tzinfo,
                                                              PyDateTimeAPI->DateTimeType);
    Py_DECREF(tzinfo);
    return result;
}

// ---- Columns ----

// A buffer of a column, released with the call.
struct Column {
    Py_buffer view{};
    bool held = false;

    ~Column() {
        if (held) PyBuffer_Release(&view);
    }

    // Takes `object`'s buffer, one-dimensional and contiguous, of items of
    // `itemSize` bytes whose format is one of `formats` (a UCS-4 text of any
    // length with "w"); false with an exception set.
    bool Take(PyObject* object, const char* what, bool writable, std::initializer_list<const char*> formats,
              Py_ssize_t itemSize) {
        if (PyObject_GetBuffer(object, &view, PyBUF_ND | PyBUF_FORMAT | (writable ? PyBUF_WRITABLE : 0)) < 0) {
            return false;
        }
        held = true;
        const char* format = view.format != nullptr ? view.format : "B";
        if (format[0] == '<' || format[0] == '=' || format[0] == '@') ++format;
        while (*format >= '0' && *format <= '9') ++format;
        bool known = false;
        for (const char* f : formats) known = known || std::strcmp(format, f) == 0;
        if (!known || view.ndim != 1 || (itemSize != 0 && view.itemsize != itemSize) ||
            (itemSize == 0 && view.itemsize % 4 != 0)) {
            PyErr_Format(PyExc_TypeError, "%s must be a one-dimensional buffer of %s, not of %s", what,
                         *formats.begin(), view.format != nullptr ? view.format : "bytes");
            return false;
        }
        return true;
    }
    size_t Count() const { return size_t(view.len / (view.itemsize > 0 ? view.itemsize : 1)); }
};

// How a column's values that a call refuses are taken: the error of the first
// is raised, or each gives a missing result (errors="coerce").
enum class OnError { Raise, Coerce };

bool TakeOnError(const char* errors, OnError& onError) {
    if (std::strcmp(errors, "raise") == 0) {
        onError = OnError::Raise;
    } else if (std::strcmp(errors, "coerce") == 0) {
        onError = OnError::Coerce;
    } else {
        PyErr_Format(PyExc_ValueError, "errors must be \"raise\" or \"coerce\", not \"%s\"", errors);
        return false;
    }
    return true;
}

// Where a value's error is kept until the GIL is held to raise it: the
// library's error, or a value outside what int64 seconds hold.
struct RowError {
    size_t row = SIZE_MAX;  // SIZE_MAX: none
    bool overflow = false;
    horalux_error error{};
};

// The threads of a call: the processors this process may run on, unless the
// caller says how many.
size_t ProcessorsAllowed() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return size_t(std::max(1, CPU_COUNT(&set)));
    return std::max(1u, std::thread::hardware_concurrency());
}

bool TakeThreads(PyObject* threads, size_t& count) {
    if (threads == Py_None) {
        count = ProcessorsAllowed();
        return true;
    }
    const long n = PyLong_AsLong(threads);
    if (n == -1 && PyErr_Occurred()) return false;
    if (n < 1) {
        PyErr_SetString(PyExc_ValueError, "threads must be at least 1");
        return false;
    }
    count = size_t(n);
    return true;
}

// The values of a column are taken a chunk at a time, in the order of the
// chunks, by as many threads as the call has: each does the chunk's work
// without the GIL, and with it what needs Python. A chunk that fails stops
// every thread from taking a later one, so that the error raised is the first
// row's that fails whatever the threads, and the thread of the caller checks
// for signals between its chunks, so that Ctrl-C stops a long call.
constexpr size_t ChunkValues = 4096;

// Each thread has its own Buffers for the chunks it takes.
template <typename Buffers>
class ColumnWork {
public:
    explicit ColumnWork(size_t total) : total_(total), chunks_((total + ChunkValues - 1) / ChunkValues) {}
    virtual ~ColumnWork() = default;

    // Does the chunk [first, end) with the GIL held, in the buffers of its
    // thread; a part of it may release the GIL. False with an exception set.
    virtual bool Chunk(Buffers& buffers, size_t first, size_t end) = 0;

    // Runs the chunks with up to `threads` threads; false with an exception set.
    bool Run(size_t threads) {
        threads = std::max<size_t>(1, std::min(threads, chunks_));
        try {
            buffers_.resize(threads);
        } catch (const std::bad_alloc&) {
            PyErr_NoMemory();
            return false;
        }
        std::vector<Helper> helpers(threads - 1);
        size_t started = 0;
        for (; started < helpers.size(); ++started) {
            try {
                helpers[started].thread = std::thread(&ColumnWork::HelperRun, this, started + 1, &helpers[started]);
            } catch (const std::system_error&) {
                break;
            }
        }
        Failure own;
        for (size_t chunk; (chunk = Take()) != NoChunk;) {
            const bool done = Chunk(buffers_[0], chunk * ChunkValues, std::min(total_, (chunk + 1) * ChunkValues));
            if (!done) Fail(own, chunk);
            // Ctrl-C: the signal's exception stands before any row's error.
            if (PyErr_CheckSignals() < 0) {
                own.Clear();
                own.chunk = 0;
                PyErr_Fetch(&own.type, &own.value, &own.traceback);
                stopAt_.store(0);
                break;
            }
        }
        Py_BEGIN_ALLOW_THREADS
        for (size_t i = 0; i < started; ++i) helpers[i].thread.join();
        Py_END_ALLOW_THREADS
        Failure* first = own.type != nullptr ? &own : nullptr;
        for (size_t i = 0; i < started; ++i) {
            Failure& failure = helpers[i].failure;
            if (failure.type != nullptr && (first == nullptr || failure.chunk < first->chunk)) first = &failure;
        }
        if (first == nullptr) return true;
        PyErr_Restore(first->type, first->value, first->traceback);
        first->type = first->value = first->traceback = nullptr;
        return false;
    }

private:
    static constexpr size_t NoChunk = SIZE_MAX;

    struct Failure {
        size_t chunk = NoChunk;
        PyObject* type = nullptr;
        PyObject* value = nullptr;
        PyObject* traceback = nullptr;
        void Clear() {
            Py_CLEAR(type);
            Py_CLEAR(value);
            Py_CLEAR(traceback);
        }
        ~Failure() { Clear(); }
    };

    struct Helper {
        std::thread thread;
        Failure failure;
    };

    // The next chunk to do, or NoChunk when there is none before a failure.
    size_t Take() {
        const size_t chunk = next_.fetch_add(1);
        return chunk < chunks_ && chunk < stopAt_.load() ? chunk : NoChunk;
    }

    void Fail(Failure& failure, size_t chunk) {
        failure.Clear();
        failure.chunk = chunk;
        PyErr_Fetch(&failure.type, &failure.value, &failure.traceback);
        size_t stop = stopAt_.load();
        while (chunk < stop && !stopAt_.compare_exchange_weak(stop, chunk)) {
        }
    }

    void HelperRun(size_t worker, Helper* helper) {
        const PyGILState_STATE state = PyGILState_Ensure();
        for (size_t chunk; (chunk = Take()) != NoChunk;) {
            if (!Chunk(buffers_[worker], chunk * ChunkValues, std::min(total_, (chunk + 1) * ChunkValues))) {
                Fail(helper->failure, chunk);
            }
        }
        PyGILState_Release(state);
    }

    const size_t total_;
    const size_t chunks_;
    std::vector<Buffers> buffers_;
    std::atomic<size_t> next_{0};
    std::atomic<size_t> stopAt_{NoChunk};
};

// ---- format_array ----

// How a local time that the zone repeats or skips is taken by format_array.
enum class Ambiguous { Earliest, Latest, Raise, NotATime };
enum class Nonexistent { Raise, NotATime, ShiftForward, ShiftBackward };

struct PolicyName {
    const char* name;
    int policy;
};

constexpr PolicyName AmbiguousNames[] = {{"earliest", int(Ambiguous::Earliest)},
                                         {"latest", int(Ambiguous::Latest)},
                                         {"raise", int(Ambiguous::Raise)},
                                         {"NaT", int(Ambiguous::NotATime)}};
constexpr PolicyName NonexistentNames[] = {{"raise", int(Nonexistent::Raise)},
                                           {"NaT", int(Nonexistent::NotATime)},
                                           {"shift_forward", int(Nonexistent::ShiftForward)},
                                           {"shift_backward", int(Nonexistent::ShiftBackward)}};

template <size_t N>
bool TakePolicy(const char* given, const PolicyName (&names)[N], const char* what, int& policy) {
    for (const PolicyName& name : names) {
        if (std::strcmp(given, name.name) == 0) {
            policy = name.policy;
            return true;
        }
    }
    std::string known;
    for (const PolicyName& name : names) known += (known.empty() ? "\"" : ", \"") + std::string(name.name) + "\"";
    PyErr_Format(PyExc_ValueError, "%s must be one of %s, not \"%s\"", what, known.c_str(), given);
    return false;
}

// How the values of a column are written: as instants (aware, or utc=True),
// as local times of a format that writes nothing of the zone (then, whatever
// the zone, as if they were UTC instants), or as local times the zone
// resolves, value by value.
enum class Values { Instants, ZoneFreeLocal, Local };

// What a thread writes a chunk's values into: the values in the library's unit
// (or straight from the column), the texts back to back with their offsets,
// and which values give None.
struct WritingBuffers {
    std::vector<int64_t> instants = std::vector<int64_t>(ChunkValues);
    std::vector<int64_t> offsets = std::vector<int64_t>(ChunkValues + 1);
    std::vector<char> data = std::vector<char>(ChunkValues * 64 + ResultBytes);
    std::vector<unsigned char> missing = std::vector<unsigned char>(ChunkValues);
};

class FormatColumn : public ColumnWork<WritingBuffers> {
public:
    FormatColumn(const int64_t* values, size_t total, PyObject** out, const Unit& unit, Values mode,
                 const horalux_context* zone, const horalux_writer* writer, Ambiguous ambiguous,
                 Nonexistent nonexistent, OnError onError, PyObject* format)
        : ColumnWork<WritingBuffers>(total), values_(values), out_(out), unit_(unit), mode_(mode), zone_(zone), writer_(writer),
          ambiguous_(ambiguous), nonexistent_(nonexistent), onError_(onError), format_(format) {}

    bool Chunk(WritingBuffers& b, size_t first, size_t end) override {
        while (first < end) {
            RowError failed;
            size_t written = 0;
            Py_BEGIN_ALLOW_THREADS
            written = WriteRound(b, first, end, failed);
            Py_END_ALLOW_THREADS
            if (!MakeTexts(b, first, written)) return false;
            first += written;
            if (failed.row != SIZE_MAX) {
                if (failed.overflow) {
                    PyErr_Format(PyExc_OverflowError, "the datetime64 value at row %zu is out of range", failed.row);
                } else {
                    RaiseError(failed.error, CaretTexts{nullptr, format_, nullptr, 0}, Py_ssize_t(failed.row));
                }
                return false;
            }
        }
        return true;
    }

private:
    // The instant that value i of the column stands for in the library's unit,
    // NotATime for a value that gives None; false with `failed` set for one
    // that is refused.
    bool InstantOf(size_t row, int64_t& instant, RowError& failed) const {
        const int64_t value = values_[row];
        if (value == NotATime) {
            instant = NotATime;
            return true;
        }
        int64_t seconds = 0;
        int32_t nanosecond = 0;
        if (!SplitValue(value, unit_, seconds, nanosecond)) return Overflow(row, failed);
        if (mode_ == Values::Local) return ResolveLocal(row, seconds, nanosecond, instant, failed);
        if (!InUnit(seconds, nanosecond, unit_.library, instant)) return Overflow(row, failed);
        return true;
    }

    bool Overflow(size_t row, RowError& failed) const {
        failed.row = row;
        failed.overflow = true;
        return false;
    }

    // A naive value's instant in the zone, the policies choosing for a local
    // time the zone repeats or skips.
    bool ResolveLocal(size_t row, int64_t seconds, int32_t nanosecond, int64_t& instant, RowError& failed) const {
        const horalux_fields fields = FieldsOfSeconds(seconds, nanosecond);
        horalux_local_time found{};
        if (horalux_find_local_time(zone_, &fields, &found, &failed.error) != HORALUX_OK) {
            failed.row = row;
            return false;
        }
        int64_t at = found.first_seconds;
        if (found.occurrences == 2) {
            switch (ambiguous_) {
                case Ambiguous::Earliest: break;
                case Ambiguous::Latest: at = found.second_seconds; break;
                case Ambiguous::NotATime: instant = NotATime; return true;
                case Ambiguous::Raise: {
                    char message[HORALUX_MESSAGE_BYTES];
                    std::snprintf(message, sizeof message,
                                  "Ambiguous local time: %04d-%02d-%02d %02d:%02d (the clocks repeat it)",
                                  int(fields.year), int(fields.month), int(fields.day), int(fields.hour),
                                  int(fields.minute));
                    failed.error = OwnError(HORALUX_SKIPPED_TIME, message);
                    failed.row = row;
                    return false;
                }
            }
        } else if (found.occurrences == 0) {
            switch (nonexistent_) {
                case Nonexistent::ShiftForward: nanosecond = 0; break;
                case Nonexistent::NotATime: instant = NotATime; return true;
                case Nonexistent::ShiftBackward:
                    // The last instant of the unit before the clocks skip.
                    if (!InUnit(found.first_seconds, 0, unit_.library, instant) || instant == NotATime + 1) {
                        return Overflow(row, failed);
                    }
                    instant -= 1;
                    return true;
                case Nonexistent::Raise: {
                    // The library's own refusal of the time, as format() gives it.
                    char none[1];
                    horalux_writer_fields(writer_, &fields, HORALUX_FIRST, none, sizeof none, nullptr, &failed.error);
                    failed.row = row;
                    return false;
                }
            }
        } else {
            at = found.first_seconds;
        }
        if (!InUnit(at, nanosecond, unit_.library, instant)) return Overflow(row, failed);
        return true;
    }

    // Writes values from `first` on, before `end`, without the GIL, until the
    // data are full or a value is refused; returns how many were done (their
    // texts are in the buffers), with `failed` set when the next one was
    // refused.
    size_t WriteRound(WritingBuffers& b, size_t first, size_t end, RowError& failed) const {
        const size_t count = end - first;
        const int64_t* instants = values_ + first;
        size_t usable = count;  // the values before the first refused
        std::fill(b.missing.begin(), b.missing.begin() + count, 0);
        if (!(unit_.exact && mode_ != Values::Local)) {
            for (size_t i = 0; i < count; ++i) {
                if (InstantOf(first + i, b.instants[i], failed)) continue;
                if (onError_ == OnError::Raise) {
                    usable = i;
                    break;
                }
                failed = RowError{};
                b.instants[i] = NotATime;
                b.missing[i] = 1;
            }
            instants = b.instants.data();
        }
        for (size_t i = 0; i < usable; ++i) b.missing[i] |= instants[i] == NotATime;

        b.offsets[0] = 0;
        size_t done = 0;
        while (done < usable) {
            size_t part = 0;
            horalux_error error;
            const horalux_status status =
                horalux_writer_instants(writer_, instants + done, usable - done, unit_.library, b.data.data(),
                                        b.data.size(), b.offsets.data() + done, &part, &error);
            done += part;
            if (status == HORALUX_OK) break;
            if (status == HORALUX_BUFFER_TOO_SMALL && done > 0) {
                failed = RowError{};  // the next round goes on from here, and meets it again
                return done;
            }
            if (onError_ == OnError::Coerce) {
                b.missing[done] = 1;
                b.offsets[done + 1] = b.offsets[done];
                ++done;
                continue;
            }
            failed = RowError{};
            failed.row = first + done;
            failed.error = error;
            return done;
        }
        if (usable < count) return usable;
        return done;
    }

    // Puts the str objects of `count` values written from `first` on (None
    // for those that give none) into the result; false with an exception set.
    bool MakeTexts(const WritingBuffers& b, size_t first, size_t count) {
        // The texts of a round are nearly always ASCII all of them: checked at once.
        const bool ascii = count > 0 && IsAscii(b.data.data(), size_t(b.offsets[count]));
        for (size_t i = 0; i < count; ++i) {
            PyObject* text = nullptr;
            if (b.missing[i]) {
                Py_INCREF(Py_None);
                text = Py_None;
            } else {
                text = Text(b.data.data() + b.offsets[i], size_t(b.offsets[i + 1] - b.offsets[i]), ascii);
                if (text == nullptr) return false;
            }
            PyObject* old = out_[first + i];
            out_[first + i] = text;
            Py_XDECREF(old);
        }
        return true;
    }

    const int64_t* values_;
    PyObject** out_;
    const Unit unit_;
    const Values mode_;
    const horalux_context* zone_;
    const horalux_writer* writer_;
    const Ambiguous ambiguous_;
    const Nonexistent nonexistent_;
    const OnError onError_;
    PyObject* format_;
};

PyObject* FormatArray(PyObject*, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"values", "unit", "multiple", "out", "format", "tz", "locale", "utc",
                                     "ambiguous", "nonexistent", "errors", "threads", nullptr};
    PyObject *values, *out, *format, *zone = Py_None, *locale = Py_None, *threads = Py_None;
    const char* unitName = nullptr;
    long long multiple = 1;
    int utc = 0;
    const char *ambiguousName = "earliest", *nonexistentName = "raise", *errors = "raise";
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "OsLOO|OOpsssO:_format_array", const_cast<char**>(keywords),
                                     &values, &unitName, &multiple, &out, &format, &zone, &locale, &utc,
                                     &ambiguousName, &nonexistentName, &errors, &threads)) {
        return nullptr;
    }
    Unit unit{};
    int ambiguous = 0, nonexistent = 0;
    OnError onError{};
    size_t threadCount = 1;
    if (Utf8Argument(format, "format") == nullptr || !UnitOf(unitName, multiple, unit) ||
        !TakePolicy(ambiguousName, AmbiguousNames, "ambiguous", ambiguous) ||
        !TakePolicy(nonexistentName, NonexistentNames, "nonexistent", nonexistent) || !TakeOnError(errors, onError) ||
        !TakeThreads(threads, threadCount)) {
        return nullptr;
    }
    Column given, result;
    if (!given.Take(values, "values", false, {"l", "q"}, 8) || !result.Take(out, "out", true, {"O"}, 8)) {
        return nullptr;
    }
    if (result.Count() != given.Count()) {
        PyErr_SetString(PyExc_ValueError, "out must have as many items as values");
        return nullptr;
    }

    const Context zoneContext = OpenContext(zone, locale);
    if (!zoneContext) return nullptr;
    horalux_error error{};
    Writer writer(horalux_prepare_writer(zoneContext.get(), PyUnicode_AsUTF8(format), &error), horalux_writer_free);
    if (!writer) {
        RaiseError(error, CaretTexts{nullptr, format, nullptr, 0});
        return nullptr;
    }
    Values mode = utc ? Values::Instants : Values::Local;
    Context utcContext;
    Writer utcWriter(nullptr, horalux_writer_free);
    // Local times of a format that writes nothing of the zone are written
    // whatever the zone does to them: as UTC instants, in UTC.
    if (!utc && (horalux_writer_depends(writer.get()) & HORALUX_DEPENDS_ON_ZONE) == 0) {
        PyObject* utcName = PyUnicode_FromString("UTC");
        if (utcName == nullptr) return nullptr;
        utcContext = OpenContext(utcName, locale);
        Py_DECREF(utcName);
        if (!utcContext) return nullptr;
        utcWriter.reset(horalux_prepare_writer(utcContext.get(), PyUnicode_AsUTF8(format), &error));
        if (!utcWriter) {
            RaiseError(error, CaretTexts{nullptr, format, nullptr, 0});
            return nullptr;
        }
        mode = Values::ZoneFreeLocal;
    }
    FormatColumn work(static_cast<const int64_t*>(given.view.buf), given.Count(),
                      static_cast<PyObject**>(result.view.buf), unit, mode, zoneContext.get(),
                      mode == Values::ZoneFreeLocal ? utcWriter.get() : writer.get(), Ambiguous(ambiguous),
                      Nonexistent(nonexistent), onError, format);
    if (!work.Run(threadCount)) return nullptr;
    Py_RETURN_NONE;
}

PyDoc_STRVAR(FormatArrayDoc,
"_format_array($module, /, values, unit, multiple, out, format, tz=None, locale=None, utc=False,\n"
"              ambiguous='earliest', nonexistent='raise', errors='raise', threads=None)\n--\n\n"
"Write each int64 value of a buffer, datetime64 values of the unit\n"
"numpy.datetime_data gives (unit, multiple), into the str of the object\n"
"buffer out, None for NaT; horalux.format_array calls it.");

// ---- parse_array ----

// What a thread reads a chunk's texts from: the texts back to back with their
// offsets, the row of each, and the instants read.
struct ReadingBuffers {
    std::vector<char> data = std::vector<char>(ChunkValues * 32 + LongestTextBytes);
    std::vector<int64_t> offsets = std::vector<int64_t>(ChunkValues + 1);
    std::vector<size_t> rows = std::vector<size_t>(ChunkValues);
    std::vector<int64_t> instants = std::vector<int64_t>(ChunkValues);
};

// The code points of a NumPy str of `count` of them, without the NULs that pad it.
size_t Ucs4Length(const uint32_t* units, size_t count) {
    while (count > 0 && units[count - 1] == 0) --count;
    return count;
}

// Writes the UTF-8 of `count` UCS-4 code points into `out`, which has room for
// four bytes each; a surrogate is encoded as it stands, which the library
// refuses as UTF-8 that is not valid.
size_t Ucs4ToUtf8(const uint32_t* units, size_t count, char* out) {
    size_t n = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t cp = units[i] > 0x10FFFF ? 0xFFFD : units[i];
        if (cp < 0x80) {
            out[n++] = char(cp);
        } else if (cp < 0x800) {
            out[n++] = char(0xC0 | (cp >> 6));
            out[n++] = char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out[n++] = char(0xE0 | (cp >> 12));
            out[n++] = char(0x80 | ((cp >> 6) & 0x3F));
            out[n++] = char(0x80 | (cp & 0x3F));
        } else {
            out[n++] = char(0xF0 | (cp >> 18));
            out[n++] = char(0x80 | ((cp >> 12) & 0x3F));
            out[n++] = char(0x80 | ((cp >> 6) & 0x3F));
            out[n++] = char(0x80 | (cp & 0x3F));
        }
    }
    return n;
}

class ParseColumn : public ColumnWork<ReadingBuffers> {
public:
    ParseColumn(const Column& values, bool objects, int64_t* out, const horalux_reader* reader,
                const horalux_moment* reference, int32_t unit, OnError onError, PyObject* missing,
                const InputFormats& formats)
        : ColumnWork<ReadingBuffers>(values.Count()), values_(values), objects_(objects), out_(out), reader_(reader),
          reference_(reference), unit_(unit), onError_(onError), missing_(missing), formats_(formats) {}

    bool Chunk(ReadingBuffers& b, size_t first, size_t end) override {
        while (first < end) {
            size_t texts = 0;
            size_t taken = 0;
            if (!Gather(b, first, end, texts, taken)) return false;
            RowError failed;
            size_t read = 0;
            Py_BEGIN_ALLOW_THREADS
            read = ReadRound(b, texts, failed);
            for (size_t i = 0; i < read; ++i) out_[b.rows[i]] = b.instants[i];
            Py_END_ALLOW_THREADS
            if (failed.row != SIZE_MAX) {
                RaiseRowError(b, read, failed);
                return false;
            }
            first += taken;
        }
        return true;
    }

private:
    // Whether an item of an object column is missing: None, a float NaN, or
    // pandas' NA.
    bool IsMissing(PyObject* item) const {
        return item == Py_None || item == missing_ || (PyFloat_Check(item) && std::isnan(PyFloat_AS_DOUBLE(item)));
    }

    // Copies the texts of rows from `first` on, before `end`, into the buffers
    // with the GIL, until they are full: `texts` of them, of `taken` rows, the
    // missing ones NaT at once. False with an exception set.
    bool Gather(ReadingBuffers& b, size_t first, size_t end, size_t& texts, size_t& taken) {
        size_t at = 0;
        b.offsets[0] = 0;
        texts = 0;
        taken = 0;
        for (size_t row = first; row < end; ++row, ++taken) {
            const char* bytes = nullptr;
            Py_ssize_t size = 0;
            if (objects_) {
                PyObject* item = static_cast<PyObject* const*>(values_.view.buf)[row];
                if (IsMissing(item)) {
                    out_[row] = NotATime;
                    continue;
                }
                if (!PyUnicode_Check(item)) {
                    PyErr_Format(PyExc_TypeError, "parse_array() reads str values: the value at row %zu is a %.100s",
                                 row, Py_TYPE(item)->tp_name);
                    return false;
                }
                if (PyUnicode_IS_ASCII(item)) {
                    bytes = static_cast<const char*>(PyUnicode_DATA(item));
                    size = PyUnicode_GET_LENGTH(item);
                } else if ((bytes = PyUnicode_AsUTF8AndSize(item, &size)) == nullptr) {
                    // A lone surrogate has no UTF-8: the library's refusal of such a text.
                    PyErr_Clear();
                    bytes = "\xED\xA0\x80";
                    size = 3;
                }
            }
            const uint32_t* ucs4 = nullptr;
            size_t units = 0;
            if (!objects_) {
                ucs4 = reinterpret_cast<const uint32_t*>(static_cast<const char*>(values_.view.buf) +
                                                         row * size_t(values_.view.itemsize));
                units = Ucs4Length(ucs4, size_t(values_.view.itemsize) / 4);
            }
            // A text longer than any the library reads is handed over whole, alone.
            const size_t most = objects_ ? size_t(size) : 4 * units;
            if (most > LongestTextBytes) {
                if (texts > 0) break;
                return ReadLongText(row, bytes, size_t(size)) ? (++taken, true) : false;
            }
            if (at + most > b.data.size() || texts == ChunkValues) break;
            if (objects_) {
                std::memcpy(b.data.data() + at, bytes, size_t(size));
                at += size_t(size);
            } else {
                at += Ucs4ToUtf8(ucs4, units, b.data.data() + at);
            }
            b.rows[texts] = row;
            b.offsets[++texts] = int64_t(at);
        }
        return true;
    }

    // Reads the texts of a round without the GIL; returns how many were read,
    // with `failed` set when the next one was refused.
    size_t ReadRound(ReadingBuffers& b, size_t texts, RowError& failed) const {
        size_t done = 0;
        while (done < texts) {
            size_t part = 0;
            horalux_error error;
            const horalux_status status = horalux_reader_instants(reader_, b.data.data(), b.offsets.data() + done,
                                                                  texts - done, reference_, unit_,
                                                                  b.instants.data() + done, &part, &error);
            done += part;
            if (status == HORALUX_OK) break;
            if (onError_ == OnError::Coerce) {
                b.instants[done++] = NotATime;
                continue;
            }
            failed.row = done;
            failed.error = error;
            break;
        }
        return done;
    }

    // A text too long for the buffers, read alone with the GIL: the library
    // refuses it, and says so as it says it of any.
    bool ReadLongText(size_t row, const char* bytes, size_t size) {
        std::vector<char> own;
        if (!objects_) {
            const uint32_t* ucs4 = reinterpret_cast<const uint32_t*>(static_cast<const char*>(values_.view.buf) +
                                                                     row * size_t(values_.view.itemsize));
            const size_t units = Ucs4Length(ucs4, size_t(values_.view.itemsize) / 4);
            own.resize(4 * units + 1);
            size = Ucs4ToUtf8(ucs4, units, own.data());
            bytes = own.data();
        }
        const int64_t offsets[2] = {0, int64_t(size)};
        int64_t instant = NotATime;
        size_t done = 0;
        horalux_error error;
        if (horalux_reader_instants(reader_, bytes, offsets, 1, reference_, unit_, &instant, &done, &error) ==
                HORALUX_OK ||
            onError_ == OnError::Coerce) {
            out_[row] = done == 1 ? instant : NotATime;
            return true;
        }
        PyObject* text = PyUnicode_DecodeUTF8(bytes, Py_ssize_t(size), "surrogatepass");
        if (text == nullptr) return false;
        RaiseError(error, CaretTexts{text, nullptr, formats_.Items(), formats_.Count()}, Py_ssize_t(row));
        Py_DECREF(text);
        return false;
    }

    void RaiseRowError(const ReadingBuffers& b, size_t index, const RowError& failed) {
        const char* bytes = b.data.data() + b.offsets[index];
        const Py_ssize_t size = Py_ssize_t(b.offsets[index + 1] - b.offsets[index]);
        PyObject* text = PyUnicode_DecodeUTF8(bytes, size, "surrogatepass");
        if (text == nullptr) return;
        RaiseError(failed.error, CaretTexts{text, nullptr, formats_.Items(), formats_.Count()},
                   Py_ssize_t(b.rows[index]));
        Py_DECREF(text);
    }

    const Column& values_;
    const bool objects_;
    int64_t* out_;
    const horalux_reader* reader_;
    const horalux_moment* reference_;
    const int32_t unit_;
    const OnError onError_;
    PyObject* missing_;
    const InputFormats& formats_;
};

struct UnitExponent {
    const char* name;
    int32_t unit;
};

constexpr UnitExponent ReadingUnits[] = {
    {"s", HORALUX_SECONDS}, {"ms", HORALUX_MILLISECONDS}, {"us", HORALUX_MICROSECONDS}, {"ns", HORALUX_NANOSECONDS}};

// The reference moment of a reading: an aware datetime's instant, a naive
// one's as a local time of the context's zone (the first occurrence of one it
// repeats, the end of a skip for one it skips), or now. False with an
// exception set.
bool TakeReference(PyObject* reference, const horalux_context* context, horalux_moment& moment) {
    moment = horalux_moment{};
    if (reference == Py_None) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        moment.seconds = now.tv_sec;
        moment.nanoseconds = int32_t(now.tv_nsec);
        return true;
    }
    if (!PyDateTime_Check(reference)) {
        PyErr_Format(PyExc_TypeError, "reference must be a datetime, not %.100s", Py_TYPE(reference)->tp_name);
        return false;
    }
    Moment read{};
    std::string ownZone;
    bool aware = false;
    if (!MomentOfDatetime(reference, read, ownZone, aware)) return false;
    if (aware) {
        moment.seconds = read.seconds;
        moment.nanoseconds = read.nanoseconds;
        return true;
    }
    horalux_local_time found{};
    horalux_error error{};
    if (horalux_find_local_time(context, &read.fields, &found, &error) != HORALUX_OK) {
        RaiseError(error);
        return false;
    }
    moment.seconds = found.occurrences == 2 && read.fold != 0 ? found.second_seconds : found.first_seconds;
    moment.nanoseconds = found.occurrences == 0 ? 0 : read.fields.nanosecond;
    return true;
}

PyObject* ParseArray(PyObject*, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"values", "out", "input_format", "tz", "locale", "errors", "reference",
                                     "unit", "threads", "missing", nullptr};
    PyObject *values, *out, *inputFormat, *zone = Py_None, *locale = Py_None, *reference = Py_None,
             *threads = Py_None, *missing = Py_None;
    const char *errors = "raise", *unitName = "ns";
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "OOO|OOsOsOO:_parse_array", const_cast<char**>(keywords), &values,
                                     &out, &inputFormat, &zone, &locale, &errors, &reference, &unitName, &threads,
                                     &missing)) {
        return nullptr;
    }
    OnError onError{};
    size_t threadCount = 1;
    int32_t unit = -1;
    for (const UnitExponent& known : ReadingUnits) {
        if (std::strcmp(known.name, unitName) == 0) unit = known.unit;
    }
    if (unit < 0) {
        PyErr_Format(PyExc_ValueError, "unit must be \"s\", \"ms\", \"us\" or \"ns\", not \"%s\"", unitName);
        return nullptr;
    }
    if (!TakeOnError(errors, onError) || !TakeThreads(threads, threadCount)) return nullptr;
    InputFormats formats;
    if (!formats.Take(inputFormat)) return nullptr;
    if (formats.Count() == 0) {
        PyErr_SetString(PyExc_ValueError, "parse_array() needs at least one input format");
        return nullptr;
    }
    Column given, result;
    if (!given.Take(values, "values", false, {"O", "w"}, 0) || !result.Take(out, "out", true, {"l", "q"}, 8)) {
        return nullptr;
    }
    const bool objects = std::strchr(given.view.format, 'O') != nullptr;
    if (objects && given.view.itemsize != sizeof(PyObject*)) {
        PyErr_SetString(PyExc_TypeError, "values must be a buffer of objects or of UCS-4 texts");
        return nullptr;
    }
    if (result.Count() != given.Count()) {
        PyErr_SetString(PyExc_ValueError, "out must have as many items as values");
        return nullptr;
    }
    const Context context = OpenContext(zone, locale);
    if (!context) return nullptr;
    horalux_error error{};
    Reader reader(horalux_prepare_reader(context.get(), formats.texts.data(), formats.Count(), &error),
                  horalux_reader_free);
    if (!reader) {
        RaiseError(error, CaretTexts{nullptr, nullptr, formats.Items(), formats.Count()});
        return nullptr;
    }
    // The reference is taken, and checked, whether or not the formats read it.
    horalux_moment moment{};
    if (!TakeReference(reference, context.get(), moment)) return nullptr;
    const bool referenced = (horalux_reader_depends(reader.get()) & HORALUX_DEPENDS_ON_REFERENCE) != 0;
    ParseColumn work(given, objects, static_cast<int64_t*>(result.view.buf), reader.get(),
                     referenced ? &moment : nullptr, unit, onError, missing, formats);
    if (!work.Run(threadCount)) return nullptr;
    Py_RETURN_NONE;
}

PyDoc_STRVAR(ParseArrayDoc,
"_parse_array($module, /, values, out, input_format, tz=None, locale=None, errors='raise',\n"
"             reference=None, unit='ns', threads=None, missing=None)\n--\n\n"
"Read each text of a buffer of str objects or of UCS-4 texts into the int64\n"
"buffer out, instants in unit since 1970 UTC, NaT for a missing value (None,\n"
"NaN or missing); horalux.parse_array calls it.");

// ---- The echo of an error ----

PyDoc_STRVAR(ShownDoc,
"_shown($module, text, caret, /)\n--\n\n"
"The text as the tool's messages show it, its controls escaped, and a line\n"
"with a caret under the character at index caret, by terminal columns.");

PyObject* Shown(PyObject*, PyObject* args) {
    PyObject* text;
    Py_ssize_t caret;
    if (!PyArg_ParseTuple(args, "Un:_shown", &text, &caret)) return nullptr;
    // The caret in UTF-16 units: a character beyond the first plane is two.
    const Py_ssize_t length = PyUnicode_GET_LENGTH(text);
    int64_t unitCaret = 0;
    for (Py_ssize_t i = 0; i < std::min(caret, length); ++i) unitCaret += PyUnicode_READ_CHAR(text, i) >= 0x10000 ? 2 : 1;
    const std::u16string units = UnitsOf(text);
    horalux_error error{};
    size_t needed = 0;
    const uint16_t* textUnits = reinterpret_cast<const uint16_t*>(units.c_str());
    horalux_echo_utf16(textUnits, unitCaret, nullptr, 0, &needed, &error);
    std::vector<uint16_t> shown(needed + 1);
    if (horalux_echo_utf16(textUnits, unitCaret, shown.data(), shown.size(), &needed, &error) != HORALUX_OK) {
        RaiseError(error);
        return nullptr;
    }
    int byteOrder = 0;  // the machine's
    return PyUnicode_DecodeUTF16(reinterpret_cast<const char*>(shown.data()), Py_ssize_t(needed * 2), "surrogatepass",
                                 &byteOrder);
}

// ---- The zone of a fixed offset ----

PyDoc_STRVAR(FixedZoneDoc,
"_fixed_zone($module, offset, name, /)\n--\n\n"
"The POSIX TZ text of a zone that keeps offset (a timedelta east of UTC), named\n"
"name (a str or None) where a TZ text can hold it, else by its offset.");

PyObject* FixedZoneOf(PyObject*, PyObject* args) {
    PyObject *offset, *name;
    if (!PyArg_ParseTuple(args, "O!O:_fixed_zone", PyDateTimeAPI->DeltaType, &offset, &name)) return nullptr;
    const int64_t seconds = int64_t(PyDateTime_DELTA_GET_DAYS(offset)) * SecondsPerDay +
                            PyDateTime_DELTA_GET_SECONDS(offset);
    if (seconds <= -SecondsPerDay || seconds >= SecondsPerDay) {
        PyErr_SetString(PyExc_ValueError, "an offset must be less than a day");
        return nullptr;
    }
    const char* nameText = nullptr;
    if (name != Py_None) {
        nameText = Utf8Argument(name, "name");
        if (nameText == nullptr) return nullptr;
    }
    return PyUnicode_FromString(FixedZone(int32_t(seconds), nameText).c_str());
}

template <typename Function>
PyCFunction Method(Function function) {
    return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(function));
}

PyMethodDef Methods[] = {
    {"format", Method(Format), METH_VARARGS | METH_KEYWORDS, FormatDoc},
    {"parse", Method(Parse), METH_VARARGS | METH_KEYWORDS, ParseDoc},
    {"call", Method(Call), METH_VARARGS | METH_KEYWORDS, CallDoc},
    {"_format_array", Method(FormatArray), METH_VARARGS | METH_KEYWORDS, FormatArrayDoc},
    {"_parse_array", Method(ParseArray), METH_VARARGS | METH_KEYWORDS, ParseArrayDoc},
    {"_shown", Shown, METH_VARARGS, ShownDoc},
    {"_fixed_zone", FixedZoneOf, METH_VARARGS, FixedZoneDoc},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef Module = {
    PyModuleDef_HEAD_INIT,
    "horalux._horalux",
    "The library's calls behind the horalux package.",
    -1,
    Methods,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

}  // namespace

PyMODINIT_FUNC PyInit__horalux(void) {
    PyDateTime_IMPORT;
    if (PyDateTimeAPI == nullptr) return nullptr;
    PyObject* module = PyModule_Create(&Module);
    if (module == nullptr) return nullptr;
    if (PyModule_AddStringConstant(module, "__version__", horalux_version()) < 0 ||
        PyModule_AddIntConstant(module, "MAX_RESULT_UNITS", HORALUX_MAX_RESULT_UNITS) < 0) {
        Py_DECREF(module);
        return nullptr;
    }
    return module;
}
