// horalux.so, the SQLite extension: horalux(value, format) writes a date-time
// text of the plug-in's language or seconds since 1970 through a format, and
// horalux_parse(text [, input_format]) reads a text back into SQLite's own
// "YYYY-MM-DD HH:MM:SS", both in UTC as SQLite's date functions are. One
// context, made when the extension is loaded, serves the connection; a call
// allocates nothing but the result that SQLite copies.
//
// The functions are deterministic, so that an index expression, a generated
// column or a CHECK constraint may use them: a text whose reading takes
// anything from the clock is refused with an error that says what to pass
// instead, since an extension cannot tell where SQLite calls it from.
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "format/composites.h"
#include "format/flags.h"
#include "format/numeric.h"
#include "horalux.h"

namespace {

using horalux::Field;

// The zone and the locale of every call: SQLite's date functions are UTC, and
// the C locale's names and pictures are the same on every machine.
constexpr const char* Zone = "UTC";
constexpr const char* Locale = "C";

// The longest result in UTF-8: a UTF-16 unit of the limit is at most three
// bytes (a pair of them four), and the terminator. A result that the library
// takes is never too long for it.
constexpr size_t ResultBytes = size_t(HORALUX_MAX_RESULT_UNITS) * 3 + 1;

// A message of the library, the function's name before it and the caret's place
// after it in words.
constexpr size_t ReportBytes = HORALUX_MESSAGE_BYTES + 128;

// SQLite's own date-time, which horalux_parse gives.
constexpr const char* SqliteDateTime = "%F %T";

// The context and the number of functions that hold it: each registration takes
// a reference, and SQLite drops it when the function is replaced or the
// connection closes (also when the registration fails), so that the context
// lives as long as one of them.
struct Shared {
    horalux_context* context;
    int references;
};

void Release(void* data) {
    Shared* shared = static_cast<Shared*>(data);
    if (--shared->references > 0) return;
    horalux_close(shared->context);
    sqlite3_free(shared);
}

const horalux_context* ContextOf(sqlite3_context* sql) {
    return static_cast<const Shared*>(sqlite3_user_data(sql))->context;
}

// What a conversion of an input format gives toward the date when the clock is
// the question.
enum DateSource : unsigned {
    GivesYear = 1,         // the year, or the moment itself
    GivesIsoYear = 2,      // the ISO week-numbering year
    GivesMonthOrDay = 4,   // a month, a day of the month or of the year
};

constexpr unsigned SourceOf(Field field) {
    switch (field) {
        case Field::Year:
        case Field::YearOfCentury:
        case Field::Century:
        case Field::CenturyFromOne:
        case Field::DayNumber: return GivesYear;
        case Field::IsoYear:
        case Field::IsoYearOfCentury: return GivesIsoYear;
        case Field::Month:
        case Field::Day:
        case Field::DayOfYear:
        case Field::AbbrevMonthName: return GivesMonthOrDay;
        default: return 0;
    }
}

// The sources of one conversion, its numbers and composites as the core's own
// tables give them.
unsigned SourcesOfConversion(unsigned char conversion, uint8_t flags) {
    if (const horalux::NumericConversion* numeric = horalux::FindNumericConversion(conversion)) {
        return SourceOf(numeric->field);
    }
    if (const horalux::CompositeConversion* composite = horalux::FindCompositeConversion(conversion)) {
        const horalux::Piece* pieces =
            (flags & horalux::AlternateFlag) != 0 ? composite->alternatePieces : composite->pieces;
        unsigned sources = 0;
        for (int i = 0; i < horalux::MaxPieces; ++i) sources |= SourceOf(pieces[i].field);
        return sources;
    }
    switch (conversion) {
        case 's': return GivesYear;  // seconds since 1970 are the moment
        case 'b':
        case 'B':
        case 'h': return GivesMonthOrDay;
        // The C locale's date pictures, short and long, all hold the year.
        case 'x':
        case 'c': return GivesYear | GivesMonthOrDay;
        default: return 0;
    }
}

// Whether a text read with `format` takes its date from the clock: it does
// unless the format gives the year (or the moment), or the ISO year with no
// month or day, whose year would be the clock's. The scan errs only towards
// the clock: a conversion inside what may be a padding clause gives no year
// but may give a month or a day.
bool FormatReadsClock(const char* format) {
    unsigned sure = 0;
    unsigned possible = 0;
    bool inClause = false;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(format); *p != 0; ++p) {
        if (inClause && p[0] == '}' && p[1] == '}') {
            inClause = false;
            ++p;
            continue;
        }
        if (*p == '\\') {
            // The character after a backslash is never a conversion.
            if (p[1] == 0) break;
            ++p;
            continue;
        }
        if (*p != '%') continue;
        uint8_t flags = 0;
        for (uint8_t bit; (bit = horalux::ModifierFlagBit(p[1])) != 0; ++p) flags = horalux::RecordFlag(flags, bit);
        if (p[1] == 0) break;
        ++p;
        const unsigned sources = SourcesOfConversion(*p, flags);
        possible |= sources;
        if (!inClause) sure |= sources;
        if (p[1] == '{' && p[2] == '{') inClause = true;
    }
    if ((sure & GivesYear) != 0) return false;
    return (sure & GivesIsoYear) == 0 || (possible & GivesMonthOrDay) != 0;
}

// Whether a date-time text takes its date from the clock: the star forms (now,
// local or UTC) and the day offsets (+N, -N, +-N) are the only forms that begin
// with those characters. Before reading, only a text that is one of them after
// ASCII white space is refused, so that an error of any other text is the
// library's; once read, any byte outside ASCII before the first character was
// white space too.
bool TextReadsClock(const char* text, bool read) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while ((read && *p >= 0x80) || *p == ' ' || (*p >= 0x09 && *p <= 0x0D)) ++p;
    if (read || p[0] == '*') return p[0] == '*' || p[0] == '+' || p[0] == '-';
    const bool digit = p[1] >= '0' && p[1] <= '9';
    return (p[0] == '+' || p[0] == '-') && (digit || (p[0] == '+' && p[1] == '-' && p[2] >= '0' && p[2] <= '9'));
}

void ReportClock(sqlite3_context* sql, const char* function, bool format) {
    char report[ReportBytes];
    if (format) {
        std::snprintf(report, sizeof report,
                      "%s: the input format gives no year, so the date would come from the clock, which a "
                      "deterministic function cannot read; add the year to the format and the text",
                      function);
    } else {
        std::snprintf(report, sizeof report,
                      "%s: the date-time reads the clock, which a deterministic function cannot; pass "
                      "datetime('now') or date('now', '+N days') instead",
                      function);
    }
    sqlite3_result_error(sql, report, -1);
}

// Characters (not bytes) before `caret` in a UTF-8 text.
long long CharactersBefore(const char* text, long long caret) {
    long long characters = 0;
    for (long long i = 0; i < caret; ++i) characters += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    return characters;
}

// Ends a call with the library's error, and the character it stands at when it
// shows one.
void ReportError(sqlite3_context* sql, const char* function, const horalux_error& error, const char* text,
                 const char* textName, const char* format, const char* formatName) {
    const char* shown = nullptr;
    const char* name = nullptr;
    switch (error.place) {
        case HORALUX_AT_TEXT: shown = text; name = textName; break;
        case HORALUX_AT_FORMAT:
        case HORALUX_AT_INPUT_FORMAT: shown = format; name = formatName; break;
        default: break;
    }
    char report[ReportBytes];
    if (shown == nullptr || error.caret < 0 || error.caret > static_cast<long long>(std::strlen(shown))) {
        std::snprintf(report, sizeof report, "%s: %s", function, error.message);
    } else if (shown[error.caret] == 0) {
        std::snprintf(report, sizeof report, "%s: %s (at the end of the %s)", function, error.message, name);
    } else {
        std::snprintf(report, sizeof report, "%s: %s (at character %lld of the %s)", function, error.message,
                      CharactersBefore(shown, error.caret) + 1, name);
    }
    sqlite3_result_error(sql, report, -1);
}

// A text argument, or nullptr for NULL; a text that holds a NUL character ends
// the call with an error, since the library would read only up to it.
const char* TextArgument(sqlite3_context* sql, sqlite3_value* value, const char* function, const char* name,
                         bool& refused) {
    refused = false;
    const char* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    if (text == nullptr) return nullptr;
    const size_t bytes = static_cast<size_t>(sqlite3_value_bytes(value));
    if (std::strlen(text) != bytes) {
        char report[ReportBytes];
        std::snprintf(report, sizeof report, "%s: the %s holds a NUL character", function, name);
        sqlite3_result_error(sql, report, -1);
        refused = true;
        return nullptr;
    }
    return text;
}

// Seconds since 1970 with a fraction, rounded to the millisecond as SQLite's
// own 'unixepoch' reads them. A value beyond any moment stands at the end of
// the 64-bit range, which the library refuses with its message. (SQLite hands
// no NaN to a function: it makes one NULL.)
void SplitSeconds(double value, int64_t& seconds, int32_t& nanoseconds) {
    constexpr double MostMilliseconds = 9.0e18;
    const double milliseconds = std::nearbyint(value * 1000.0);
    nanoseconds = 0;
    if (!(milliseconds > -MostMilliseconds)) {
        seconds = INT64_MIN;
    } else if (!(milliseconds < MostMilliseconds)) {
        seconds = INT64_MAX;
    } else {
        const int64_t whole = static_cast<int64_t>(milliseconds);
        // Toward minus infinity: -1.5 is two seconds before 1970 and 500 milliseconds.
        seconds = whole / 1000 - (whole % 1000 < 0 ? 1 : 0);
        nanoseconds = static_cast<int32_t>(whole - seconds * 1000) * 1000000;
    }
}

// horalux(value, format): a date-time text of the plug-in's language, or
// seconds since 1970 (an integer, or a real with a fraction), through format.
void WriteFunction(sqlite3_context* sql, int, sqlite3_value** arguments) {
    constexpr const char* Function = "horalux";
    bool refused = false;
    const char* format = TextArgument(sql, arguments[1], Function, "format", refused);
    if (refused) return;
    const int type = sqlite3_value_type(arguments[0]);
    if (format == nullptr || type == SQLITE_NULL) {
        sqlite3_result_null(sql);
        return;
    }
    const horalux_context* context = ContextOf(sql);
    char result[ResultBytes];
    size_t length = 0;
    horalux_error error;
    horalux_status status;
    const char* text = nullptr;
    if (type == SQLITE_INTEGER) {
        status = horalux_write_instant(context, sqlite3_value_int64(arguments[0]), 0, format, result, sizeof result,
                                       &length, &error);
    } else if (type == SQLITE_FLOAT) {
        int64_t seconds = 0;
        int32_t nanoseconds = 0;
        SplitSeconds(sqlite3_value_double(arguments[0]), seconds, nanoseconds);
        status = horalux_write_instant(context, seconds, nanoseconds, format, result, sizeof result, &length, &error);
    } else {
        text = TextArgument(sql, arguments[0], Function, "date-time", refused);
        if (refused) return;
        if (TextReadsClock(text, false)) {
            ReportClock(sql, Function, false);
            return;
        }
        status = horalux_write_text(context, text, format, result, sizeof result, &length, &error);
        if (status == HORALUX_OK && TextReadsClock(text, true)) {
            ReportClock(sql, Function, false);
            return;
        }
    }
    if (status != HORALUX_OK) {
        ReportError(sql, Function, error, text, "date-time", format, "format");
        return;
    }
    sqlite3_result_text(sql, result, static_cast<int>(length), SQLITE_TRANSIENT);
}

// horalux_parse(text [, input_format]): the moment a text names, read with the
// input format or, without one, as horalux() reads a date-time, as SQLite's
// own "YYYY-MM-DD HH:MM:SS" in UTC (the fraction of a second dropped, as
// datetime() drops it).
void ReadFunction(sqlite3_context* sql, int count, sqlite3_value** arguments) {
    constexpr const char* Function = "horalux_parse";
    bool refused = false;
    const char* text = TextArgument(sql, arguments[0], Function, "text", refused);
    if (refused) return;
    const char* format = nullptr;
    if (count > 1) {
        format = TextArgument(sql, arguments[1], Function, "input format", refused);
        if (refused) return;
        if (format == nullptr) {
            sqlite3_result_null(sql);
            return;
        }
    }
    if (text == nullptr) {
        sqlite3_result_null(sql);
        return;
    }
    // Refused before reading, so that the error does not depend on today's
    // date either.
    if (format != nullptr ? FormatReadsClock(format) : TextReadsClock(text, false)) {
        ReportClock(sql, Function, format != nullptr);
        return;
    }
    const horalux_context* context = ContextOf(sql);
    horalux_moment moment;
    horalux_error error;
    if (horalux_read(context, text, &format, format != nullptr ? 1 : 0, &moment, &error) != HORALUX_OK) {
        ReportError(sql, Function, error, text, "text", format, "input format");
        return;
    }
    if (format == nullptr && TextReadsClock(text, true)) {
        ReportClock(sql, Function, false);
        return;
    }
    char result[ResultBytes];
    size_t length = 0;
    if (horalux_write_instant(context, moment.seconds, 0, SqliteDateTime, result, sizeof result, &length, &error) !=
        HORALUX_OK) {
        ReportError(sql, Function, error, text, "text", format, "input format");
        return;
    }
    sqlite3_result_text(sql, result, static_cast<int>(length), SQLITE_TRANSIENT);
}

#ifdef SQLITE_INNOCUOUS
constexpr int FunctionFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
#else
constexpr int FunctionFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
#endif

struct Function {
    const char* name;
    int arguments;
    void (*call)(sqlite3_context*, int, sqlite3_value**);
};

constexpr Function Functions[] = {
    {"horalux", 2, WriteFunction},
    {"horalux_parse", 1, ReadFunction},
    {"horalux_parse", 2, ReadFunction},
};

}  // namespace

// The entry point that SQLite derives from the file's name, horalux.so.
extern "C" __attribute__((visibility("default"))) int sqlite3_horalux_init(sqlite3* db, char** message,
                                                                           const sqlite3_api_routines* api) {
    SQLITE_EXTENSION_INIT2(api);
    horalux_error error;
    horalux_context* context = horalux_open(Zone, Locale, &error);
    if (context == nullptr) {
        *message = sqlite3_mprintf("horalux: %s", error.message);
        return SQLITE_ERROR;
    }
    Shared* shared = static_cast<Shared*>(sqlite3_malloc(sizeof(Shared)));
    if (shared == nullptr) {
        horalux_close(context);
        return SQLITE_NOMEM;
    }
    *shared = Shared{context, 1};
    int code = SQLITE_OK;
    for (const Function& function : Functions) {
        ++shared->references;
        code = sqlite3_create_function_v2(db, function.name, function.arguments, FunctionFlags, shared, function.call,
                                          nullptr, nullptr, Release);
        if (code != SQLITE_OK) break;
    }
    // The loader's own reference.
    Release(shared);
    return code;
}
