// horalux.so, the SQLite extension: horalux(value, format [, zone [, locale]])
// writes a date-time text of the plug-in's language or seconds since 1970
// through a format, and horalux_parse(text [, input_format [, zone]]) reads a
// text back into SQLite's own "YYYY-MM-DD HH:MM:SS". Values are read in UTC, as
// SQLite's date functions read them, and written in UTC or in the zone given;
// a text without an offset is read as a local time of the zone given, and the
// result is UTC, as SQLite keeps it. One context of UTC, made when the
// extension is loaded, serves the connection; the context of another zone, and
// the writer or reader of a format, are made once for a statement whose
// argument is a constant, and kept with it (sqlite3_set_auxdata).
//
// The functions are deterministic, so that an index expression, a generated
// column or a CHECK constraint may use them: a zone depends on the time zone
// database, not on the clock, and a text whose reading takes anything from the
// clock is refused with an error that says what to pass instead, since an
// extension cannot tell where SQLite calls it from. The extension asks the
// library, not the core, what a format depends on.
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "horalux.h"

namespace {

// The zone and the locale of the calls without a zone: SQLite's date functions
// are UTC, and the C locale's names and pictures are the same on every machine.
constexpr const char* Utc = "UTC";
constexpr const char* Locale = "C";

// The longest result in UTF-8: a UTF-16 unit of the limit is at most three
// bytes (a pair of them four), and the terminator. A result that the library
// takes is never too long for it.
constexpr size_t ResultBytes = size_t(HORALUX_MAX_RESULT_UNITS) * 3 + 1;

// A message of the library, the function's name before it and the caret's place
// after it in words.
constexpr size_t ReportBytes = HORALUX_MESSAGE_BYTES + 128;

// SQLite's own date-time, which horalux_parse gives, and which a reader of its
// fixed form reads by its digits.
constexpr const char* SqliteDateTime = "%Y-%m-%d %H:%M:%S";

// The context of UTC, the writer and the reader of SQLite's own date-time, and
// the number of functions that hold them: each registration takes a reference,
// and SQLite drops it when the function is replaced or the connection closes
// (also when the registration fails), so that they live as long as one of them.
struct Shared {
    horalux_context* context;
    horalux_writer* sqliteDateTime;
    horalux_reader* sqliteDateTimes;
    int references;
};

void Release(void* data) {
    Shared* shared = static_cast<Shared*>(data);
    if (--shared->references > 0) return;
    horalux_writer_free(shared->sqliteDateTime);
    horalux_reader_free(shared->sqliteDateTimes);
    horalux_close(shared->context);
    sqlite3_free(shared);
}

const Shared& SharedOf(sqlite3_context* sql) { return *static_cast<const Shared*>(sqlite3_user_data(sql)); }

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

// ---- What a statement keeps of its constant arguments ----

// A writer or a reader of a format, in a zone and a locale of its own or in
// UTC, as a statement keeps it with its format argument: made for the first
// row and used for every row whose zone and locale are the same (all of them,
// when those are constants too).
struct Prepared {
    horalux_context* context;  // nullptr: the shared context of UTC
    horalux_writer* writer;
    horalux_reader* reader;
    char* zone;    // nullptr for UTC
    char* locale;  // nullptr for C
};

void FreePrepared(void* data) {
    Prepared* prepared = static_cast<Prepared*>(data);
    horalux_writer_free(prepared->writer);
    horalux_reader_free(prepared->reader);
    horalux_close(prepared->context);
    sqlite3_free(prepared->zone);
    sqlite3_free(prepared->locale);
    sqlite3_free(prepared);
}

bool SameName(const char* kept, const char* given) {
    return kept == nullptr ? given == nullptr : given != nullptr && std::strcmp(kept, given) == 0;
}

// A copy of a name in SQLite's memory; false when there is none left.
bool CopyName(const char* name, char*& copy) {
    copy = nullptr;
    if (name == nullptr) return true;
    copy = sqlite3_mprintf("%s", name);
    return copy != nullptr;
}

// The writer or reader of the format in argument `formatArgument` for the zone
// and locale given (nullptr: UTC, C), from the statement when it keeps one, or
// made now and handed to it. Nullptr with the call ended by an error.
const Prepared* Prepare(sqlite3_context* sql, int formatArgument, const char* format, bool reading, const char* zone,
                        const char* locale, const char* function, const char* formatName) {
    const Prepared* kept = static_cast<const Prepared*>(sqlite3_get_auxdata(sql, formatArgument));
    if (kept != nullptr && SameName(kept->zone, zone) && SameName(kept->locale, locale)) return kept;

    Prepared* made = static_cast<Prepared*>(sqlite3_malloc(sizeof(Prepared)));
    if (made == nullptr) {
        sqlite3_result_error_nomem(sql);
        return nullptr;
    }
    *made = Prepared{nullptr, nullptr, nullptr, nullptr, nullptr};
    horalux_error error;
    const horalux_context* context = SharedOf(sql).context;
    if (zone != nullptr || locale != nullptr) {
        made->context = horalux_open(zone != nullptr ? zone : Utc, locale != nullptr ? locale : Locale, &error);
        context = made->context;
    }
    if (context != nullptr) {
        if (reading) {
            made->reader = horalux_prepare_reader(context, &format, 1, &error);
        } else {
            made->writer = horalux_prepare_writer(context, format, &error);
        }
    }
    if (made->writer == nullptr && made->reader == nullptr) {
        ReportError(sql, function, error, nullptr, nullptr, format, formatName);
        FreePrepared(made);
        return nullptr;
    }
    if (!CopyName(zone, made->zone) || !CopyName(locale, made->locale)) {
        FreePrepared(made);
        sqlite3_result_error_nomem(sql);
        return nullptr;
    }
    // SQLite frees it at once when the argument is not a constant, so that it is
    // used for this row alone; the pointer is read again, as SQLite asks.
    sqlite3_set_auxdata(sql, formatArgument, made, FreePrepared);
    kept = static_cast<const Prepared*>(sqlite3_get_auxdata(sql, formatArgument));
    if (kept == nullptr) {
        sqlite3_result_error_nomem(sql);
        return nullptr;
    }
    return kept;
}

// ---- Reading a value as SQLite reads it ----

// Whether a text is SQLite's own "YYYY-MM-DD HH:MM:SS", as datetime() writes it.
bool IsSqliteDateTime(const char* text) {
    static constexpr char Form[] = "0000-00-00 00:00:00";
    for (size_t i = 0; i < sizeof Form - 1; ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (Form[i] == '0' ? !digit : text[i] != Form[i]) return false;
    }
    return text[sizeof Form - 1] == 0;
}

// Reads a date-time text in UTC, as the plug-in's language reads it, SQLite's
// own among its forms. SQLite's own, the form of nearly every date-time a table
// holds, is read by a reader of that form, which reads its digits straight.
horalux_status ReadDateTime(const Shared& shared, const char* text, horalux_moment& moment, horalux_error& error) {
    if (IsSqliteDateTime(text)) {
        static constexpr int64_t Offsets[] = {0, sizeof "0000-00-00 00:00:00" - 1};
        int64_t seconds = 0;
        if (horalux_reader_instants(shared.sqliteDateTimes, text, Offsets, 1, nullptr, HORALUX_SECONDS, &seconds,
                                    nullptr, nullptr) == HORALUX_OK) {
            moment.seconds = seconds;
            moment.nanoseconds = 0;
            return HORALUX_OK;
        }
    }
    return horalux_read(shared.context, text, nullptr, 0, &moment, &error);
}

// ---- horalux ----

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

// The text arguments after the value of horalux() and horalux_parse(): NULL
// in any of them gives NULL.
struct Names {
    const char* format;
    const char* zone;
    const char* locale;
    bool null;
};

bool TakeNames(sqlite3_context* sql, int count, sqlite3_value** arguments, const char* function,
               const char* formatName, Names& names) {
    names = Names{nullptr, nullptr, nullptr, false};
    const char* const what[] = {formatName, "zone", "locale"};
    const char** into[] = {&names.format, &names.zone, &names.locale};
    for (int i = 1; i < count && i <= 3; ++i) {
        bool refused = false;
        *into[i - 1] = TextArgument(sql, arguments[i], function, what[i - 1], refused);
        if (refused) return false;
        names.null = names.null || *into[i - 1] == nullptr;
    }
    return true;
}

// horalux(value, format [, zone [, locale]]): a date-time text of the plug-in's
// language, read in UTC, or seconds since 1970 (an integer, or a real with a
// fraction), through format, in UTC or in the zone given.
void WriteFunction(sqlite3_context* sql, int count, sqlite3_value** arguments) {
    constexpr const char* Function = "horalux";
    Names names;
    if (!TakeNames(sql, count, arguments, Function, "format", names)) return;
    const int type = sqlite3_value_type(arguments[0]);
    if (names.null || type == SQLITE_NULL) {
        sqlite3_result_null(sql);
        return;
    }
    const char* text = nullptr;
    if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) {
        bool refused = false;
        text = TextArgument(sql, arguments[0], Function, "date-time", refused);
        if (refused) return;
        if (TextReadsClock(text, false)) {
            ReportClock(sql, Function, false);
            return;
        }
    }
    const Prepared* prepared = Prepare(sql, 1, names.format, false, names.zone, names.locale, Function, "format");
    if (prepared == nullptr) return;

    horalux_error error;
    int64_t seconds = 0;
    int32_t nanoseconds = 0;
    if (type == SQLITE_INTEGER) {
        seconds = sqlite3_value_int64(arguments[0]);
    } else if (type == SQLITE_FLOAT) {
        SplitSeconds(sqlite3_value_double(arguments[0]), seconds, nanoseconds);
    } else {
        horalux_moment moment;
        if (ReadDateTime(SharedOf(sql), text, moment, error) != HORALUX_OK) {
            ReportError(sql, Function, error, text, "date-time", names.format, "format");
            return;
        }
        if (TextReadsClock(text, true)) {
            ReportClock(sql, Function, false);
            return;
        }
        seconds = moment.seconds;
        nanoseconds = moment.nanoseconds;
    }
    char result[ResultBytes];
    size_t length = 0;
    if (horalux_writer_instant(prepared->writer, seconds, nanoseconds, result, sizeof result, &length, &error) !=
        HORALUX_OK) {
        ReportError(sql, Function, error, text, "date-time", names.format, "format");
        return;
    }
    sqlite3_result_text(sql, result, static_cast<int>(length), SQLITE_TRANSIENT);
}

// ---- horalux_parse ----

// horalux_parse(text [, input_format [, zone]]): the moment a text names, read
// with the input format or, without one, as horalux() reads a date-time; a text
// without an offset is a local time of the zone (UTC when none is given). The
// result is SQLite's own "YYYY-MM-DD HH:MM:SS" in UTC, the fraction of a second
// dropped, as datetime() drops it.
void ReadFunction(sqlite3_context* sql, int count, sqlite3_value** arguments) {
    constexpr const char* Function = "horalux_parse";
    bool refused = false;
    const char* text = TextArgument(sql, arguments[0], Function, "text", refused);
    if (refused) return;
    Names names;
    if (!TakeNames(sql, count, arguments, Function, "input format", names)) return;
    if (names.null || text == nullptr) {
        sqlite3_result_null(sql);
        return;
    }
    horalux_moment moment;
    horalux_error error;
    if (names.format == nullptr) {
        // Refused before reading, so that the error does not depend on today's
        // date either.
        if (TextReadsClock(text, false)) {
            ReportClock(sql, Function, false);
            return;
        }
        if (ReadDateTime(SharedOf(sql), text, moment, error) != HORALUX_OK) {
            ReportError(sql, Function, error, text, "text", nullptr, "input format");
            return;
        }
        if (TextReadsClock(text, true)) {
            ReportClock(sql, Function, false);
            return;
        }
    } else {
        const Prepared* prepared = Prepare(sql, 1, names.format, true, names.zone, nullptr, Function, "input format");
        if (prepared == nullptr) return;
        // A format without a year takes the date from a reference moment, which
        // a deterministic function has none of.
        if ((horalux_reader_depends(prepared->reader) & HORALUX_DEPENDS_ON_REFERENCE) != 0) {
            ReportClock(sql, Function, true);
            return;
        }
        if (horalux_reader_read(prepared->reader, text, std::strlen(text), nullptr, &moment, &error) != HORALUX_OK) {
            ReportError(sql, Function, error, text, "text", names.format, "input format");
            return;
        }
    }
    char result[ResultBytes];
    size_t length = 0;
    if (horalux_writer_instant(SharedOf(sql).sqliteDateTime, moment.seconds, 0, result, sizeof result, &length,
                               &error) != HORALUX_OK) {
        ReportError(sql, Function, error, text, "text", names.format, "input format");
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
    {"horalux", 2, WriteFunction},       {"horalux", 3, WriteFunction},       {"horalux", 4, WriteFunction},
    {"horalux_parse", 1, ReadFunction},  {"horalux_parse", 2, ReadFunction},  {"horalux_parse", 3, ReadFunction},
};

}  // namespace

// The entry point that SQLite derives from the file's name, horalux.so.
extern "C" __attribute__((visibility("default"))) int sqlite3_horalux_init(sqlite3* db, char** message,
                                                                           const sqlite3_api_routines* api) {
    SQLITE_EXTENSION_INIT2(api);
    horalux_error error;
    Shared* shared = static_cast<Shared*>(sqlite3_malloc(sizeof(Shared)));
    if (shared == nullptr) return SQLITE_NOMEM;
    *shared = Shared{horalux_open(Utc, Locale, &error), nullptr, nullptr, 1};
    if (shared->context != nullptr) {
        const char* const sqliteForm[] = {SqliteDateTime};
        shared->sqliteDateTime = horalux_prepare_writer(shared->context, SqliteDateTime, &error);
        shared->sqliteDateTimes = horalux_prepare_reader(shared->context, sqliteForm, 1, &error);
    }
    if (shared->sqliteDateTime == nullptr || shared->sqliteDateTimes == nullptr) {
        *message = sqlite3_mprintf("horalux: %s", error.message);
        Release(shared);
        return SQLITE_ERROR;
    }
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
