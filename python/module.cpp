// horalux._horalux: the library's writes and reads for Python. Python's values are
// turned into the library's (an instant, fields, a text) at the edge, the calls
// write into buffers of the module's own, and each result becomes a str; arrays
// are written a chunk at a time without the GIL.
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <datetime.h>

#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#define PY_ARRAY_UNIQUE_SYMBOL horalux_python_ARRAY_API
#include <numpy/arrayobject.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <clocale>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "horalux.h"
#include "tool/shown.h"

namespace {

// The longest result in UTF-8: a UTF-16 unit is at most three bytes (a pair of
// them four), and the terminator.
constexpr size_t ResultBytes = size_t(HORALUX_MAX_RESULT_UNITS) * 3 + 1;

// An array is written in chunks of at most this many values and UTF-16 units:
// each chunk is written without the GIL, and its str objects are made with it.
constexpr size_t ChunkValues = 4096;
constexpr size_t ChunkUnits = 256 * 1024;
static_assert(ChunkUnits >= HORALUX_MAX_RESULT_UNITS + 1, "a chunk holds at least the longest result");

constexpr int64_t SecondsPerDay = 86400;
constexpr int64_t NanosecondsPerSecond = 1000000000;
constexpr int64_t MicrosecondsPerSecond = 1000000;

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

// ---- Errors ----

// horalux.Error, looked up from the package on the first error.
PyObject* ErrorClass() {
    static PyObject* error = nullptr;
    if (error == nullptr) {
        PyObject* package = PyImport_ImportModule("horalux");
        if (package == nullptr) return nullptr;
        error = PyObject_GetAttrString(package, "Error");
        Py_DECREF(package);
    }
    return error;
}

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

// Raises horalux.Error(message, text, caret, status) from the library's error.
void RaiseError(const horalux_error& error, const CaretTexts& texts) {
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
    PyObject* instance = nullptr;
    if (text != nullptr) {
        const Py_ssize_t caret = CharacterIndex(text, error.caret);
        if (caret < 0) return;
        instance = PyObject_CallFunction(errorClass, "sOni", error.message, text, caret, int(error.status));
    } else {
        instance = PyObject_CallFunction(errorClass, "sOOi", error.message, Py_None, Py_None, int(error.status));
    }
    if (instance == nullptr) return;
    PyErr_SetObject(errorClass, instance);
    Py_DECREF(instance);
}

void RaiseError(const horalux_error& error) { RaiseError(error, CaretTexts{}); }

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

// The context of a zone and a locale (None for the process's), from the cache or
// made now.
Context OpenContext(PyObject* zone, PyObject* locale) {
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

// A str of UTF-8 bytes that the library wrote.
PyObject* Text(const char* bytes, size_t length) {
    return PyUnicode_DecodeUTF8(bytes, Py_ssize_t(length), "strict");
}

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

// ---- What a value names ----

// A value of format(): an instant, fields of a local time, or a text.
struct Moment {
    enum Kind { Instant, LocalFields, Text } kind;
    int64_t seconds;
    int32_t nanoseconds;
    horalux_fields fields;
    const char* text;
};

horalux_fields LocalFieldsOf(int64_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                             int32_t second, int32_t nanosecond) {
    horalux_fields fields{};
    fields.year = FieldYear(year);
    fields.month = month;
    fields.day = day;
    fields.hour = hour;
    fields.minute = minute;
    fields.second = second;
    fields.nanosecond = nanosecond;
    fields.utc = 0;
    return fields;
}

// The moment of a datetime: a naive one is a local time of the context's zone,
// an aware one its instant. `zone` is set to the zone an aware one is written in
// when the caller gives none: its own offset.
bool MomentOfDatetime(PyObject* value, Moment& moment, std::string& ownZone, bool& aware) {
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
        moment.fields = LocalFieldsOf(year, month, day, hour, minute, second, microsecond * 1000);
        return true;
    }
    // Years 1 to 9999 and an offset under a day: well inside int64 microseconds.
    const int64_t local = ((DaysFromCivil(year, month, day) * SecondsPerDay + hour * 3600 + minute * 60 + second) *
                           MicrosecondsPerSecond) + microsecond;
    const int64_t instant = local - offset;
    moment.kind = Moment::Instant;
    moment.seconds = FloorDivide(instant, MicrosecondsPerSecond);
    moment.nanoseconds = int32_t(FloorModulo(instant, MicrosecondsPerSecond) * 1000);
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

horalux_status WriteMoment(const horalux_context* context, const Moment& moment, const char* format, char* result,
                           size_t capacity, size_t* length, horalux_error* error) {
    switch (moment.kind) {
    case Moment::Instant:
        return horalux_write_instant(context, moment.seconds, moment.nanoseconds, format, result, capacity, length,
                                     error);
    case Moment::LocalFields:
        return horalux_write_fields(context, &moment.fields, format, result, capacity, length, error);
    case Moment::Text:
        break;
    }
    return horalux_write_text(context, moment.text, format, result, capacity, length, error);
}

// ---- format ----

PyDoc_STRVAR(FormatDoc,
"format($module, /, value, format, tz=None, locale=None)\n--\n\n"
"Write a moment through a format of the Horalux language.\n\n"
"value is a datetime.datetime (a naive one is a local time in tz; an aware one\n"
"is its own instant, written in tz when tz is given, else at its own UTC\n"
"offset), a datetime.date (midnight, local), seconds since 1970 as an int or\n"
"a float, or a str of the plug-in's date-time language (\"2024-03-05 13:45\",\n"
"\"2024-W10-2T08:00Z\", \"@1709645100\", \"now\").\n\n"
"tz names a zone of the time zone database or a POSIX TZ text, locale an\n"
"installed locale; None is the process's own. Raises horalux.Error with the\n"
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
    } else if (PyLong_Check(value)) {
        int overflow = 0;
        const long long seconds = PyLong_AsLongLongAndOverflow(value, &overflow);
        if (overflow != 0) {
            PyErr_SetString(PyExc_OverflowError, "seconds since 1970 out of range");
            return nullptr;
        }
        if (seconds == -1 && PyErr_Occurred()) return nullptr;
        moment.kind = Moment::Instant;
        moment.seconds = seconds;
    } else if (PyFloat_Check(value)) {
        if (!MomentOfFloat(PyFloat_AS_DOUBLE(value), moment)) return nullptr;
    } else if (PyUnicode_Check(value)) {
        moment.kind = Moment::Text;
        moment.text = Utf8Argument(value, "a date-time text");
        if (moment.text == nullptr) return nullptr;
    } else {
        return PyErr_Format(PyExc_TypeError,
                            "format() takes a datetime, a date, seconds since 1970 (int or float) or a str, "
                            "not %.100s",
                            Py_TYPE(value)->tp_name);
    }

    PyObject* zoneName = zone;
    PyObject* ownZoneName = nullptr;
    if (aware && zone == Py_None) {
        ownZoneName = PyUnicode_FromString(ownZone.c_str());
        if (ownZoneName == nullptr) return nullptr;
        zoneName = ownZoneName;
    }
    const Context context = OpenContext(zoneName, locale);
    Py_XDECREF(ownZoneName);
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

PyDoc_STRVAR(ParseDoc,
"parse($module, /, text, input_format, tz=None, locale=None)\n--\n\n"
"Read a date-time text with input formats of the Horalux language.\n\n"
"input_format is a str, or a sequence of str of which the first that reads the\n"
"whole text wins (as the tool's -i, given more than once), or None to read the\n"
"plug-in's date-time language. Fields the text does not give come from the\n"
"clock (this year, today) or from their start (midnight, the first of the\n"
"month); a local time is taken in tz. Returns an aware datetime.datetime at the\n"
"offset in force in tz at the moment read, to the millisecond.\n"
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

    // The input formats as a tuple of str, which keeps their UTF-8 alive.
    PyObject* formats = nullptr;
    if (inputFormat == Py_None) {
        formats = PyTuple_New(0);
    } else if (PyUnicode_Check(inputFormat)) {
        formats = PyTuple_Pack(1, inputFormat);
    } else {
        formats = PySequence_Tuple(inputFormat);
        if (formats == nullptr && PyErr_ExceptionMatches(PyExc_TypeError)) {
            PyErr_Clear();
            PyErr_Format(PyExc_TypeError, "input_format must be a str, a sequence of str or None, not %.100s",
                         Py_TYPE(inputFormat)->tp_name);
        }
    }
    if (formats == nullptr) return nullptr;
    const Py_ssize_t count = PyTuple_GET_SIZE(formats);
    std::vector<const char*> formatTexts(size_t(count) + 1);
    for (Py_ssize_t i = 0; i < count; ++i) {
        formatTexts[size_t(i)] = Utf8Argument(PyTuple_GET_ITEM(formats, i), "each input format");
        if (formatTexts[size_t(i)] == nullptr) {
            Py_DECREF(formats);
            return nullptr;
        }
    }

    const Context context = OpenContext(zone, locale);
    if (!context) {
        Py_DECREF(formats);
        return nullptr;
    }
    horalux_moment moment{};
    horalux_error error{};
    if (horalux_read(context.get(), textBytes, formatTexts.data(), size_t(count), &moment, &error) != HORALUX_OK) {
        RaiseError(error, CaretTexts{text, nullptr, &PyTuple_GET_ITEM(formats, 0), size_t(count)});
        Py_DECREF(formats);
        return nullptr;
    }
    Py_DECREF(formats);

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

// ---- format_array ----

// How the values of a datetime64 array count: in whole units of `secondsPerUnit`
// seconds, or of 1 / `unitsPerSecond` seconds, or in months; each value counts
// `multiple` of them.
struct Unit {
    enum Kind { Seconds, Fractions, Months } kind;
    int64_t secondsPerUnit;
    int64_t unitsPerSecond;
    int64_t multiple;
};

bool UnitOf(PyArray_Descr* descr, Unit& unit) {
#ifdef PyDataType_C_METADATA
    NpyAuxData* metadata = PyDataType_C_METADATA(descr);
#else
    NpyAuxData* metadata = descr->c_metadata;
#endif
    const PyArray_DatetimeMetaData& meta = reinterpret_cast<PyArray_DatetimeDTypeMetaData*>(metadata)->meta;
    switch (meta.base) {
    case NPY_FR_Y: unit = {Unit::Months, 0, 0, int64_t(meta.num) * 12}; return true;
    case NPY_FR_M: unit = {Unit::Months, 0, 0, meta.num}; return true;
    case NPY_FR_W: unit = {Unit::Seconds, 7 * SecondsPerDay, 0, meta.num}; return true;
    case NPY_FR_D: unit = {Unit::Seconds, SecondsPerDay, 0, meta.num}; return true;
    case NPY_FR_h: unit = {Unit::Seconds, 3600, 0, meta.num}; return true;
    case NPY_FR_m: unit = {Unit::Seconds, 60, 0, meta.num}; return true;
    case NPY_FR_s: unit = {Unit::Seconds, 1, 0, meta.num}; return true;
    case NPY_FR_ms: unit = {Unit::Fractions, 0, 1000, meta.num}; return true;
    case NPY_FR_us: unit = {Unit::Fractions, 0, 1000000, meta.num}; return true;
    case NPY_FR_ns: unit = {Unit::Fractions, 0, 1000000000, meta.num}; return true;
    case NPY_FR_ps: unit = {Unit::Fractions, 0, 1000000000000, meta.num}; return true;
    case NPY_FR_fs: unit = {Unit::Fractions, 0, 1000000000000000, meta.num}; return true;
    case NPY_FR_as: unit = {Unit::Fractions, 0, 1000000000000000000, meta.num}; return true;
    default: return false;  // generic: a unit-less array holds only NaT
    }
}

// The moment of a datetime64 value that is not NaT: its instant, or its fields
// as a local time. False when the value is outside what int64 seconds hold.
bool MomentOfValue(int64_t value, const Unit& unit, bool instants, Moment& moment) {
    int64_t seconds = 0, nanoseconds = 0;
    if (unit.kind == Unit::Months) {
        int64_t months = 0;
        if (__builtin_mul_overflow(value, unit.multiple, &months)) return false;
        const int64_t year = 1970 + FloorDivide(months, 12);
        if (year < -1000000000 || year > 1000000000) return false;
        seconds = DaysFromCivil(year, FloorModulo(months, 12) + 1, 1) * SecondsPerDay;
    } else if (unit.kind == Unit::Seconds) {
        if (__builtin_mul_overflow(value, unit.multiple, &seconds) ||
            __builtin_mul_overflow(seconds, unit.secondsPerUnit, &seconds)) {
            return false;
        }
    } else {
        int64_t ticks = 0;
        if (__builtin_mul_overflow(value, unit.multiple, &ticks)) return false;
        if (unit.unitsPerSecond == NanosecondsPerSecond) {
            // The usual unit, pandas' own, divided by a constant.
            seconds = FloorDivide(ticks, NanosecondsPerSecond);
            nanoseconds = ticks - seconds * NanosecondsPerSecond;
        } else {
            seconds = FloorDivide(ticks, unit.unitsPerSecond);
            const int64_t fraction = ticks - seconds * unit.unitsPerSecond;  // [0, unitsPerSecond)
            nanoseconds = unit.unitsPerSecond <= NanosecondsPerSecond
                              ? fraction * (NanosecondsPerSecond / unit.unitsPerSecond)
                              : fraction / (unit.unitsPerSecond / NanosecondsPerSecond);
        }
    }
    if (instants) {
        moment.kind = Moment::Instant;
        moment.seconds = seconds;
        moment.nanoseconds = int32_t(nanoseconds);
        return true;
    }
    const int64_t days = FloorDivide(seconds, SecondsPerDay);
    const int64_t ofDay = seconds - days * SecondsPerDay;  // [0, 86399]
    const CivilDate date = CivilFromDays(days);
    moment.kind = Moment::LocalFields;
    moment.fields = LocalFieldsOf(date.year, date.month, date.day, int32_t(ofDay / 3600), int32_t(ofDay / 60 % 60),
                                  int32_t(ofDay % 60), int32_t(nanoseconds));
    return true;
}

// A value's moment written in UTF-16, which is the core's own: its units are a
// str's characters, without a decoding step when they are ASCII.
horalux_status WriteMomentUnits(const horalux_context* context, const Moment& moment, const uint16_t* format,
                                uint16_t* result, size_t capacity, size_t* length, horalux_error* error) {
    if (moment.kind == Moment::Instant) {
        return horalux_write_instant_utf16(context, moment.seconds, moment.nanoseconds, format, result, capacity,
                                           length, error);
    }
    return horalux_write_fields_utf16(context, &moment.fields, format, result, capacity, length, error);
}

// What every part of an array's writing shares.
struct ArrayWriting {
    const horalux_context* context;
    const int64_t* values;
    Unit unit;
    bool instants;
    const uint16_t* format;
    PyObject* formatText;     // for the caret of an error
    PyObject** out;           // the result's items
    std::atomic<bool> failed; // a part has failed: the others stop
};

// What a chunk written without the GIL leaves: each value's length in `units`,
// or NotWritten for NaT, and where and why it stopped.
constexpr size_t NotWritten = SIZE_MAX;

struct Chunk {
    std::vector<uint16_t> units = std::vector<uint16_t>(ChunkUnits);
    std::vector<size_t> lengths = std::vector<size_t>(ChunkValues);
    size_t first = 0;
    size_t count = 0;
    horalux_status status = HORALUX_OK;
    bool outOfRange = false;
    horalux_error error{};
};

// Writes values from `first` on, before `end`, into the chunk until it is full,
// the values end, or one is refused.
void WriteChunk(const ArrayWriting& writing, size_t first, size_t end, Chunk& chunk) {
    chunk.first = first;
    chunk.count = 0;
    chunk.status = HORALUX_OK;
    chunk.outOfRange = false;
    size_t used = 0;
    for (; first + chunk.count < end && chunk.count < ChunkValues; ++chunk.count) {
        const int64_t value = writing.values[first + chunk.count];
        if (value == NPY_DATETIME_NAT) {
            chunk.lengths[chunk.count] = NotWritten;
            continue;
        }
        Moment moment{};
        if (!MomentOfValue(value, writing.unit, writing.instants, moment)) {
            chunk.outOfRange = true;
            return;
        }
        size_t length = 0;
        const horalux_status status = WriteMomentUnits(writing.context, moment, writing.format,
                                                       chunk.units.data() + used, chunk.units.size() - used, &length,
                                                       &chunk.error);
        if (status == HORALUX_BUFFER_TOO_SMALL && chunk.count > 0) return;  // the next chunk takes it
        if (status != HORALUX_OK) {
            chunk.status = status;
            return;
        }
        chunk.lengths[chunk.count] = length;
        used += length;  // the next result writes over the terminator
    }
}

// Copies each unit into a byte, and says whether all of them were ASCII (the
// bytes are then the text); eight at a time where the machine has SSE2.
bool NarrowAscii(const uint16_t* units, size_t length, Py_UCS1* bytes) {
    size_t i = 0;
    uint16_t high = 0;
#if defined(__SSE2__)
    __m128i seen = _mm_setzero_si128();
    for (; i + 8 <= length; i += 8) {
        const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
        seen = _mm_or_si128(seen, eight);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(bytes + i), _mm_packus_epi16(eight, eight));
    }
    const __m128i beyondAscii = _mm_and_si128(seen, _mm_set1_epi16(static_cast<short>(0xFF80)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(beyondAscii, _mm_setzero_si128())) != 0xFFFF) return false;
#endif
    for (; i < length; ++i) {
        high |= units[i];
        bytes[i] = Py_UCS1(units[i]);
    }
    return high < 0x80;
}

// A str of UTF-16 units that the library wrote. ASCII, the usual result, is
// copied into a str of one byte a character as it is checked.
PyObject* TextOfUnits(const uint16_t* units, size_t length) {
    PyObject* text = PyUnicode_New(Py_ssize_t(length), 127);
    if (text == nullptr) return nullptr;
    if (NarrowAscii(units, length, PyUnicode_1BYTE_DATA(text))) return text;
    Py_DECREF(text);
    int byteOrder = 0;  // the machine's
    return PyUnicode_DecodeUTF16(reinterpret_cast<const char*>(units), Py_ssize_t(length * 2), "surrogatepass",
                                 &byteOrder);
}

// Puts the str objects of a chunk's results, and None for NaT, into the
// result; false with an exception set.
bool MakeTexts(const Chunk& chunk, PyObject** out) {
    const uint16_t* units = chunk.units.data();
    for (size_t i = 0; i < chunk.count; ++i) {
        const size_t length = chunk.lengths[i];
        if (length == NotWritten) {
            Py_INCREF(Py_None);
            out[chunk.first + i] = Py_None;
            continue;
        }
        PyObject* text = TextOfUnits(units, length);
        if (text == nullptr) return false;
        out[chunk.first + i] = text;
        units += length;
    }
    return true;
}

// Writes the values [first, end) a chunk at a time: the core writes a chunk
// without the GIL, then its str objects are made with it. Called with the GIL;
// false with an exception set.
bool WritePart(ArrayWriting& writing, size_t first, size_t end) {
    std::unique_ptr<Chunk> chunk;
    try {
        chunk.reset(new Chunk);
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
        return false;
    }
    while (first < end) {
        if (writing.failed.load()) return true;  // another part's error is the one raised
        Py_BEGIN_ALLOW_THREADS
        WriteChunk(writing, first, end, *chunk);
        Py_END_ALLOW_THREADS
        if (!MakeTexts(*chunk, writing.out)) return false;
        first += chunk->count;
        if (chunk->outOfRange) {
            PyErr_Format(PyExc_OverflowError, "the datetime64 value at index %zu is out of range", first);
            return false;
        }
        if (chunk->status != HORALUX_OK) {
            RaiseError(chunk->error, CaretTexts{nullptr, writing.formatText, nullptr, 0});
            return false;
        }
    }
    return true;
}

// A part written by a thread of its own, and the exception it ended with.
struct HelperPart {
    size_t first;
    size_t end;
    std::thread thread;
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
};

void WriteHelperPart(ArrayWriting& writing, HelperPart& part) {
    const PyGILState_STATE state = PyGILState_Ensure();
    if (!WritePart(writing, part.first, part.end)) {
        writing.failed.store(true);
        PyErr_Fetch(&part.type, &part.value, &part.traceback);
    }
    PyGILState_Release(state);
}

// A large array is cut into as many parts as the machine has processors, up to
// MaxArrayThreads, each written by a thread of its own, so that the cores write
// at once while one thread at a time makes str objects; a small one is written
// by the caller's thread alone.
constexpr size_t MaxArrayThreads = 4;
constexpr size_t ValuesPerThread = 4 * ChunkValues;

bool WriteArray(ArrayWriting& writing, size_t total) {
    const size_t threads = std::min<size_t>({std::max(1u, std::thread::hardware_concurrency()), MaxArrayThreads,
                                             std::max<size_t>(1, total / ValuesPerThread)});
    // Part i is [total * i / threads, total * (i + 1) / threads).
    const auto boundary = [total, threads](size_t i) { return total * i / threads; };
    HelperPart helpers[MaxArrayThreads - 1];
    size_t started = 0;  // parts 1 to `started` have threads
    for (; started + 1 < threads; ++started) {
        HelperPart& part = helpers[started];
        part.first = boundary(started + 1);
        part.end = boundary(started + 2);
        try {
            part.thread = std::thread(WriteHelperPart, std::ref(writing), std::ref(part));
        } catch (const std::system_error&) {
            break;
        }
    }
    // This thread writes the first part, and those of any thread it could not start.
    bool written = WritePart(writing, 0, boundary(1));
    if (written && started + 1 < threads) written = WritePart(writing, boundary(started + 1), total);
    if (!written) writing.failed.store(true);
    Py_BEGIN_ALLOW_THREADS
    for (size_t i = 0; i < started; ++i) helpers[i].thread.join();
    Py_END_ALLOW_THREADS
    // The exception raised is this thread's, else that of the first part that failed.
    for (size_t i = 0; i < started; ++i) {
        if (written && helpers[i].type != nullptr) {
            PyErr_Restore(helpers[i].type, helpers[i].value, helpers[i].traceback);
            written = false;
            continue;
        }
        Py_XDECREF(helpers[i].type);
        Py_XDECREF(helpers[i].value);
        Py_XDECREF(helpers[i].traceback);
    }
    return written;
}

PyObject* FormatArray(PyObject*, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"values", "format", "tz", "locale", "instants", nullptr};
    PyObject *values, *format, *zone = Py_None, *locale = Py_None;
    int instants = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "OO|OOp:format_array", const_cast<char**>(keywords), &values,
                                     &format, &zone, &locale, &instants)) {
        return nullptr;
    }
    if (Utf8Argument(format, "format") == nullptr) return nullptr;
    if (PyArray_API == nullptr && _import_array() < 0) return nullptr;

    PyArrayObject* given = reinterpret_cast<PyArrayObject*>(PyArray_FROM_O(values));
    if (given == nullptr) return nullptr;
    Unit unit{};
    if (PyArray_TYPE(given) != NPY_DATETIME || !UnitOf(PyArray_DESCR(given), unit)) {
        PyErr_Format(PyExc_TypeError,
                     "format_array() takes an array of datetime64 values of a unit or a pandas Series of "
                     "datetimes, not %.100s",
                     Py_TYPE(values)->tp_name);
        Py_DECREF(given);
        return nullptr;
    }
    // The values in the machine's byte order, one after the other.
    PyArray_Descr* native = PyArray_DescrNewByteorder(PyArray_DESCR(given), NPY_NATIVE);
    if (native == nullptr) {
        Py_DECREF(given);
        return nullptr;
    }
    PyArrayObject* array =
        reinterpret_cast<PyArrayObject*>(PyArray_FromArray(given, native, NPY_ARRAY_C_CONTIGUOUS | NPY_ARRAY_ALIGNED));
    Py_DECREF(given);
    if (array == nullptr) return nullptr;

    const std::u16string formatUnits = UnitsOf(format);
    const Context context = OpenContext(zone, locale);
    PyArrayObject* result = nullptr;
    if (context) {
        result = reinterpret_cast<PyArrayObject*>(
            PyArray_ZEROS(PyArray_NDIM(array), PyArray_DIMS(array), NPY_OBJECT, 0));
    }
    if (result != nullptr) {
        ArrayWriting writing{context.get(), static_cast<const int64_t*>(PyArray_DATA(array)), unit, instants != 0,
                             reinterpret_cast<const uint16_t*>(formatUnits.c_str()), format,
                             static_cast<PyObject**>(PyArray_DATA(result)), {false}};
        if (!WriteArray(writing, size_t(PyArray_SIZE(array)))) Py_CLEAR(result);
    }
    Py_DECREF(array);
    return reinterpret_cast<PyObject*>(result);
}

PyDoc_STRVAR(FormatArrayDoc,
"format_array($module, /, values, format, tz=None, locale=None, instants=False)\n--\n\n"
"Write each datetime64 value of a NumPy array through a format; the module's\n"
"horalux.format_array, which takes pandas Series too, calls it.\n\n"
"Values are local times in tz, or with instants=True instants (since 1970 in\n"
"UTC). Returns an object array of str of the same shape, None for NaT.");

// ---- The echo of an error ----

PyDoc_STRVAR(ShownDoc,
"_shown($module, text, caret, /)\n--\n\n"
"The text as the tool's messages show it, its controls escaped, and a line\n"
"with a caret under the character at index caret, by terminal columns.");

PyObject* Shown(PyObject*, PyObject* args) {
    PyObject* text;
    Py_ssize_t caret;
    if (!PyArg_ParseTuple(args, "Un:_shown", &text, &caret)) return nullptr;
    const std::u16string units = UnitsOf(text);
    std::u16string shown;
    size_t column = 0;
    Py_ssize_t index = 0;
    for (const char16_t *p = units.data(), *end = p + units.size(); p < end; ++index) {
        const horalux::tool::ShownCharacter character = horalux::tool::ShowCharacter(p, end, false);
        shown.append(character.units, character.count);
        if (index < caret) column += character.columns;
    }
    shown += u'\n';
    shown.append(column, u' ');
    shown += u'^';
    int byteOrder = 0;  // the machine's
    return PyUnicode_DecodeUTF16(reinterpret_cast<const char*>(shown.data()), Py_ssize_t(shown.size() * 2),
                                 "surrogatepass", &byteOrder);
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

PyMethodDef Methods[] = {
    {"format", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(Format)), METH_VARARGS | METH_KEYWORDS,
     FormatDoc},
    {"parse", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(Parse)), METH_VARARGS | METH_KEYWORDS,
     ParseDoc},
    {"call", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(Call)), METH_VARARGS | METH_KEYWORDS,
     CallDoc},
    {"format_array", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(FormatArray)),
     METH_VARARGS | METH_KEYWORDS, FormatArrayDoc},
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
