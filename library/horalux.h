/* horalux.h: the Horalux date-time language for programs.
 *
 * Writes a moment through a format of the language (ISO week dates, day
 * numbers, Roman numerals, ordinal suffixes, military zone letters, the
 * locale's names and native digits, case flags, escapes, padding clauses) and
 * reads texts back with input formats of the same language, as the horalux
 * tool does. Plain C99, usable from C++.
 *
 * A context (horalux_context) holds the zone and the locale that calls write
 * and read in: it is made once, by name, never from the process's environment
 * after that, and is only read by the calls, so that one context can serve
 * many threads at once and a server can hold one for each of its users. A call
 * allocates nothing and keeps nothing.
 *
 * Texts are UTF-8 (the functions without a suffix) or UTF-16 in the machine's
 * byte order (the functions ending in _utf16, for Windows programs). A result
 * is written with its terminator into the caller's buffer, whole or not at
 * all: a buffer too small is an error that says how long the result is.
 *
 * Errors are values: each function returns a horalux_status, and fills the
 * caller's horalux_error, when one is given, with the message the horalux tool
 * writes and the position of the fault.
 */
#ifndef HORALUX_H
#define HORALUX_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32) && defined(HORALUX_SHARED)
#  ifdef HORALUX_BUILDING
#    define HORALUX_API __declspec(dllexport)
#  else
#    define HORALUX_API __declspec(dllimport)
#  endif
#elif defined(__GNUC__)
#  define HORALUX_API __attribute__((visibility("default")))
#else
#  define HORALUX_API
#endif

/* The version of the binary interface, which the shared library's soname
 * carries (libhoralux.so.1). It changes only when a program built against an
 * older header would no longer work; additions keep it. */
#define HORALUX_ABI_VERSION 1

/* The library's release as one number that grows with every release:
 * major * 1000000 + minor * 10000 + build * 100 + revision, so that 0.90.21.1
 * is 902101. horalux_version_number() gives that of the library loaded. */
#define HORALUX_VERSION_NUMBER 902101

/* The longest result, in UTF-16 units: the limit of the plug-in's host, which
 * every face keeps. A longer result is HORALUX_RESULT_TOO_LONG. */
#define HORALUX_MAX_RESULT_UNITS 8191
/* The longest date-time text, format or input format, in UTF-16 units. */
#define HORALUX_MAX_TEXT_UNITS 8191
/* Bytes of a message, its terminator included. */
#define HORALUX_MESSAGE_BYTES 512

typedef enum horalux_status {
    HORALUX_OK = 0,
    /* The date-time text, or the text read, cannot be read: the message says
     * why, and the caret is where. */
    HORALUX_BAD_TEXT = 1,
    /* An input format, or the format of a call, is refused. */
    HORALUX_BAD_FORMAT = 2,
    /* The moment given (fields or an instant) is not one of the calendar's, or
     * its local time falls outside the years 1601 to 9999. */
    HORALUX_BAD_MOMENT = 3,
    /* A local time that the context's zone skips (the hour lost when the
     * clocks go forward). */
    HORALUX_SKIPPED_TIME = 4,
    /* The result is longer than HORALUX_MAX_RESULT_UNITS UTF-16 units. */
    HORALUX_RESULT_TOO_LONG = 5,
    /* The result does not fit the caller's buffer; `needed` says how many
     * units it takes, its terminator included. Nothing is written. */
    HORALUX_BUFFER_TOO_SMALL = 6,
    /* horalux_open: the zone is neither a zone of the time zone database nor
     * a POSIX TZ text. */
    HORALUX_UNKNOWN_ZONE = 7,
    /* horalux_open: the locale is not installed. */
    HORALUX_UNKNOWN_LOCALE = 8,
    /* A null pointer where a text, a record or a context is needed, a text of
     * the UTF-8 face that is not valid UTF-8 (the UTF-16 face takes any
     * units, as the plug-in does), or one longer than HORALUX_MAX_TEXT_UNITS. */
    HORALUX_BAD_ARGUMENT = 9,
    /* horalux_open, horalux_prepare_writer, horalux_prepare_reader: no memory. */
    HORALUX_NO_MEMORY = 10,
    /* horalux_reader_find: no timestamp in the text. */
    HORALUX_NOT_FOUND = 11
} horalux_status;

/* Which text of a call a caret stands in. */
typedef enum horalux_place {
    HORALUX_AT_NOTHING = 0,      /* no position is shown */
    HORALUX_AT_TEXT = 1,         /* the date-time text, the text read, or a call's whole argument */
    HORALUX_AT_FORMAT = 2,       /* the format */
    HORALUX_AT_INPUT_FORMAT = 3  /* the input format numbered `input_format` */
} horalux_place;

typedef struct horalux_error {
    int32_t status;              /* a horalux_status */
    int32_t place;               /* a horalux_place */
    int32_t input_format;        /* HORALUX_AT_INPUT_FORMAT: which one, from 0 */
    int32_t reserved;
    /* The offset of the character at fault in the text that `place` names, in
     * that text's units (bytes in UTF-8, 16-bit units in UTF-16), its end
     * included; -1 when no position is shown. */
    int64_t caret;
    /* HORALUX_BUFFER_TOO_SMALL: units of the whole result, terminator included
     * (and the call's `*length`, when given, is those without the terminator,
     * as snprintf returns them). */
    size_t needed;
    /* The message as the horalux tool writes it, without "horalux: " and
     * without the echo of the text: UTF-8, terminated, its lines (two for a
     * week date out of range) ended by "\n" but the last. */
    char message[HORALUX_MESSAGE_BYTES];
} horalux_error;

/* A moment as broken-down fields. */
typedef struct horalux_fields {
    int32_t year;                /* 1601 to 9999 */
    int32_t month;               /* 1 to 12 */
    int32_t day;                 /* 1 to the month's length */
    int32_t hour;                /* 0 to 23 */
    int32_t minute;              /* 0 to 59 */
    int32_t second;              /* 0 to 59 */
    int32_t nanosecond;          /* 0 to 999999999 (%L, %f, %#f) */
    /* Non-zero: the fields are UTC, and the moment is written in UTC. Zero:
     * they are a local time of the context's zone, written with the zone in
     * force at it. */
    int32_t utc;
} horalux_fields;

/* A moment read from a text. */
typedef struct horalux_moment {
    int64_t seconds;             /* since 1970-01-01 00:00:00 UTC */
    int32_t nanoseconds;         /* 0 to 999999999 */
    /* Seconds east of UTC in force at the moment in the context's zone,
     * whatever offset or zone the text gave. */
    int32_t offset;
    /* The moment's local time in the context's zone (`utc` 0). */
    horalux_fields local;
} horalux_moment;

typedef struct horalux_context horalux_context;

/* The library's version, as the horalux tool's --version gives it. */
HORALUX_API const char* horalux_version(void);

/* HORALUX_VERSION_NUMBER of the library loaded. */
HORALUX_API int32_t horalux_version_number(void);

/* A few words on a status, in English: "the buffer is too small for the
 * result". Never NULL. */
HORALUX_API const char* horalux_status_text(horalux_status status);

/* Makes a context. `zone`: a zone of the time zone database ("Europe/Paris",
 * "UTC"), a POSIX TZ text ("CET-1CEST,M3.5.0,M10.5.0/3"), or NULL for the
 * process's own zone as the C library's localtime() takes it (TZ, else
 * /etc/localtime) when the context is made. `locale`: an installed locale
 * ("fr_FR.UTF-8", "C"), or NULL for the process's own LC_TIME locale when the
 * context is made. The locale's names, pictures and digits are read in its own
 * character set. Returns NULL, with the reason in `error` when one is given,
 * when either cannot be used. */
HORALUX_API horalux_context* horalux_open(const char* zone, const char* locale, horalux_error* error);

/* Frees a context that no call uses any more. NULL is allowed. */
HORALUX_API void horalux_close(horalux_context* context);

/* Writes the instant `seconds` since 1970 and `nanoseconds` (0 to 999999999)
 * through `format`, as the local time it is in the context's zone, with the
 * zone in force at it. The result and its terminator go to `result`, which has
 * room for `capacity` units; its length without the terminator to `*length`
 * when `length` is not NULL. */
HORALUX_API horalux_status horalux_write_instant(const horalux_context* context, int64_t seconds,
                                                 int32_t nanoseconds, const char* format, char* result,
                                                 size_t capacity, size_t* length, horalux_error* error);

/* Writes a moment given as fields (local in the context's zone, or UTC). */
HORALUX_API horalux_status horalux_write_fields(const horalux_context* context, const horalux_fields* fields,
                                                const char* format, char* result, size_t capacity, size_t* length,
                                                horalux_error* error);

/* Writes the moment a date-time text names, as the horalux tool's -d reads it:
 * the plug-in's language ("2024-03-05 13:45", "2024-W10-2T08:00Z", "2024-065",
 * "now", "+3", "*") or "@SECONDS". A UTC text is written in UTC; a local one
 * with the zone in force at it; "@SECONDS" as the local time it is. */
HORALUX_API horalux_status horalux_write_text(const horalux_context* context, const char* text, const char* format,
                                              char* result, size_t capacity, size_t* length, horalux_error* error);

/* Writes what @HORALUX[argument] gives, as the horalux tool's -t does: the
 * argument is "DATETIME,FORMAT" in the plug-in's language, and a caret stands
 * in the whole argument. */
HORALUX_API horalux_status horalux_call(const horalux_context* context, const char* argument, char* result,
                                        size_t capacity, size_t* length, horalux_error* error);

/* Reads all of `text` with the first of the `count` input formats that reads
 * it, as the horalux tool's -i reads; with none (count 0), as horalux_write_text
 * reads. Fields the text does not give come from the clock (this year, today)
 * or from their start (midnight, the first of the month). A local time is
 * taken in the context's zone. When no format reads the text, the error is
 * that of the one that read furthest. */
HORALUX_API horalux_status horalux_read(const horalux_context* context, const char* text,
                                        const char* const* input_formats, size_t count, horalux_moment* moment,
                                        horalux_error* error);

/* The same in UTF-16: texts, formats and results are 16-bit units in the
 * machine's byte order; capacities, lengths and carets count units. */
HORALUX_API horalux_status horalux_write_instant_utf16(const horalux_context* context, int64_t seconds,
                                                       int32_t nanoseconds, const uint16_t* format, uint16_t* result,
                                                       size_t capacity, size_t* length, horalux_error* error);
HORALUX_API horalux_status horalux_write_fields_utf16(const horalux_context* context, const horalux_fields* fields,
                                                      const uint16_t* format, uint16_t* result, size_t capacity,
                                                      size_t* length, horalux_error* error);
HORALUX_API horalux_status horalux_write_text_utf16(const horalux_context* context, const uint16_t* text,
                                                    const uint16_t* format, uint16_t* result, size_t capacity,
                                                    size_t* length, horalux_error* error);
HORALUX_API horalux_status horalux_call_utf16(const horalux_context* context, const uint16_t* argument,
                                              uint16_t* result, size_t capacity, size_t* length,
                                              horalux_error* error);
HORALUX_API horalux_status horalux_read_utf16(const horalux_context* context, const uint16_t* text,
                                              const uint16_t* const* input_formats, size_t count,
                                              horalux_moment* moment, horalux_error* error);

/* Formats read once, for many values.
 *
 * A writer holds one format, a reader one or more input formats, each read
 * and checked once when it is made; calls with them then decode and read no
 * format again. Each is made from a context, which must outlive it, and is only
 * read once made, so any number of threads may share one; a call with one
 * allocates nothing. Moments are written and read to the nanosecond. */
typedef struct horalux_writer horalux_writer;
typedef struct horalux_reader horalux_reader;

/* Which occurrence of a local time that comes twice (the hour when the clocks
 * go back) a call takes. */
typedef enum horalux_occurrence {
    HORALUX_AS_DATE = 0,   /* as `date -d` takes it (the C library's mktime) */
    HORALUX_FIRST = 1,     /* the earlier, as Python's fold=0 */
    HORALUX_SECOND = 2     /* the later, as Python's fold=1 */
} horalux_occurrence;

/* The unit of the values of horalux_writer_instants, as NumPy keeps datetime64. */
typedef enum horalux_unit {
    HORALUX_SECONDS = 0,
    HORALUX_MILLISECONDS = 3,
    HORALUX_MICROSECONDS = 6,
    HORALUX_NANOSECONDS = 9
} horalux_unit;

/* What a writer or a reader depends on besides the values and texts. */
/* Anything written depends on the zone (%z, %:z, %Z, %#Z, %s, a locale's
 * picture that may show the zone); for a reader, a text it reads may carry
 * no offset, and is then a local time of the zone. */
#define HORALUX_DEPENDS_ON_ZONE 1u
/* A reader takes fields a text leaves out (the year, the date) from the
 * reference moment. */
#define HORALUX_DEPENDS_ON_REFERENCE 2u

/* Makes a writer of `format`; NULL, with the reason in `error`, when it cannot
 * be made. Free it with horalux_writer_free (NULL is allowed). */
HORALUX_API horalux_writer* horalux_prepare_writer(const horalux_context* context, const char* format,
                                                   horalux_error* error);
HORALUX_API void horalux_writer_free(horalux_writer* writer);
/* HORALUX_DEPENDS_ON_ZONE or 0. */
HORALUX_API uint32_t horalux_writer_depends(const horalux_writer* writer);

/* As horalux_write_instant. */
HORALUX_API horalux_status horalux_writer_instant(const horalux_writer* writer, int64_t seconds, int32_t nanoseconds,
                                                  char* result, size_t capacity, size_t* length,
                                                  horalux_error* error);

/* As horalux_write_fields, a local time that comes twice taken as `occurrence`
 * (a horalux_occurrence) says. A writer that does not depend on the zone
 * writes every local time, one the zone skips too. */
HORALUX_API horalux_status horalux_writer_fields(const horalux_writer* writer, const horalux_fields* fields,
                                                 int32_t occurrence, char* result, size_t capacity, size_t* length,
                                                 horalux_error* error);

/* Writes `count` instants, each `values[i]` in `unit` (a horalux_unit) since
 * 1970-01-01 00:00:00 UTC; INT64_MIN (NumPy's NaT) gives an empty result. The
 * results go back to back, without terminators, into `data` (room for
 * `capacity` units) from data[offsets[0]] on, which the caller sets: result i
 * is data[offsets[i]] to data[offsets[i + 1]], so `offsets` has room for
 * count + 1 entries (the layout of Apache Arrow's large string column). The
 * call stops at the first value that cannot be written, with its error, or
 * when `data` is full (HORALUX_BUFFER_TOO_SMALL); `*done` is then the number of
 * values written, and a call with the values and offsets from there on goes on. */
HORALUX_API horalux_status horalux_writer_instants(const horalux_writer* writer, const int64_t* values, size_t count,
                                                   int32_t unit, char* data, size_t capacity, int64_t* offsets,
                                                   size_t* done, horalux_error* error);

/* Makes a reader of `count` input formats, each checked as horalux_read checks
 * them; NULL, with the reason in `error` (and the format at fault), when it
 * cannot be made. Free it with horalux_reader_free (NULL is allowed). */
HORALUX_API horalux_reader* horalux_prepare_reader(const horalux_context* context, const char* const* input_formats,
                                                   size_t count, horalux_error* error);
HORALUX_API void horalux_reader_free(horalux_reader* reader);
/* HORALUX_DEPENDS_ON_ZONE and HORALUX_DEPENDS_ON_REFERENCE, or 0. */
HORALUX_API uint32_t horalux_reader_depends(const horalux_reader* reader);

/* Reads all of the `length` units of `text` (no terminator needed; a NUL in it
 * is refused) with the first input format that reads it, as horalux_read does.
 * Fields the text leaves out come from the reference moment: the year, month
 * and day from its local date in the context's zone, the time of day from 0; a
 * month and a day without a year take the latest year that puts them at or
 * before it. The reference is `reference->seconds` and `->nanoseconds` (its
 * other members are not read), or, when NULL, the clock, read only by a reader
 * that depends on it. A local time that comes twice is taken as `date -d` takes
 * it; horalux_find_local_time tells a caller both. */
HORALUX_API horalux_status horalux_reader_read(const horalux_reader* reader, const char* text, size_t length,
                                               const horalux_moment* reference, horalux_moment* moment,
                                               horalux_error* error);

/* Finds the leftmost place in the `length` units of `text` where one of the
 * input formats reads a valid moment (at one place, the first format of the
 * list that reads wins): `*start` and `*end` are its units [start, end), and
 * `*moment` what it names (each only when not NULL). A match neither begins
 * nor ends inside a run of digits or of letters, so that %s does not match the
 * middle of a longer number, and text that reads but names no moment (30
 * February, a local time the zone skips) is passed over. HORALUX_NOT_FOUND when
 * there is none. */
HORALUX_API horalux_status horalux_reader_find(const horalux_reader* reader, const char* text, size_t length,
                                               const horalux_moment* reference, size_t* start, size_t* end,
                                               horalux_moment* moment, horalux_error* error);

/* How a local time stands in the context's zone, for a caller with a policy of
 * its own for the times a zone skips or repeats. */
typedef struct horalux_local_time {
    /* 0: the zone skips it (the clocks go forward over it); 1; 2: it comes
     * twice (the clocks go back over it). */
    int32_t occurrences;
    int32_t reserved;
    /* 1 or 2: the instant of the first occurrence (seconds since 1970) and of
     * the second (the same for one). 0: the first instant after the skip,
     * twice. */
    int64_t first_seconds;
    int64_t second_seconds;
    /* Seconds east of UTC in force at each; for a skipped time, before the skip
     * and after it. */
    int32_t first_offset;
    int32_t second_offset;
} horalux_local_time;

/* `local` is read as a local time of the context's zone; its nanosecond and
 * `utc` are not read. */
HORALUX_API horalux_status horalux_find_local_time(const horalux_context* context, const horalux_fields* local,
                                                   horalux_local_time* found, horalux_error* error);

/* The same in UTF-16. */
HORALUX_API horalux_writer* horalux_prepare_writer_utf16(const horalux_context* context, const uint16_t* format,
                                                         horalux_error* error);
HORALUX_API horalux_status horalux_writer_instant_utf16(const horalux_writer* writer, int64_t seconds,
                                                        int32_t nanoseconds, uint16_t* result, size_t capacity,
                                                        size_t* length, horalux_error* error);
HORALUX_API horalux_status horalux_writer_fields_utf16(const horalux_writer* writer, const horalux_fields* fields,
                                                       int32_t occurrence, uint16_t* result, size_t capacity,
                                                       size_t* length, horalux_error* error);
HORALUX_API horalux_status horalux_writer_instants_utf16(const horalux_writer* writer, const int64_t* values,
                                                         size_t count, int32_t unit, uint16_t* data, size_t capacity,
                                                         int64_t* offsets, size_t* done, horalux_error* error);
HORALUX_API horalux_reader* horalux_prepare_reader_utf16(const horalux_context* context,
                                                         const uint16_t* const* input_formats, size_t count,
                                                         horalux_error* error);
HORALUX_API horalux_status horalux_reader_read_utf16(const horalux_reader* reader, const uint16_t* text,
                                                     size_t length, const horalux_moment* reference,
                                                     horalux_moment* moment, horalux_error* error);
HORALUX_API horalux_status horalux_reader_find_utf16(const horalux_reader* reader, const uint16_t* text,
                                                     size_t length, const horalux_moment* reference, size_t* start,
                                                     size_t* end, horalux_moment* moment, horalux_error* error);

#ifdef __cplusplus
}
#endif

#endif /* HORALUX_H */
