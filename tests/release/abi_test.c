/* abi_test.c VERSION: a program built against an installed horalux.h, as a
 * user builds one, that holds the library it runs with to the header's
 * contract: the layout of the structures a program shares with it, a write, a
 * read, an error value, and a result that does not fit. Prints what differs;
 * exit status 1 when anything does. */
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include <horalux.h>

static int failures;

static void check_number(const char* what, long long actual, long long expected) {
    if (actual != expected) {
        printf("%s: %lld, expected %lld\n", what, actual, expected);
        ++failures;
    }
}

static void check_text(const char* what, const char* actual, const char* expected) {
    if (strcmp(actual, expected) != 0) {
        printf("%s: '%s', expected '%s'\n", what, actual, expected);
        ++failures;
    }
}

int main(int argc, char** argv) {
    horalux_error error;
    horalux_context* utc;
    horalux_moment moment;
    horalux_status status;
    const char* formats[1];
    char text[64];
    size_t length = 0;

    if (argc != 2) {
        fprintf(stderr, "usage: abi_test VERSION\n");
        return 2;
    }
    check_text("horalux_version()", horalux_version(), argv[1]);

    /* The structures that a program and the library share, field by field. */
    check_number("sizeof(horalux_error)", (long long)sizeof(horalux_error), 32 + HORALUX_MESSAGE_BYTES);
    check_number("offsetof(horalux_error, caret)", (long long)offsetof(horalux_error, caret), 16);
    check_number("offsetof(horalux_error, needed)", (long long)offsetof(horalux_error, needed), 24);
    check_number("offsetof(horalux_error, message)", (long long)offsetof(horalux_error, message), 32);
    check_number("sizeof(horalux_fields)", (long long)sizeof(horalux_fields), 32);
    check_number("sizeof(horalux_moment)", (long long)sizeof(horalux_moment), 48);
    check_number("offsetof(horalux_moment, local)", (long long)offsetof(horalux_moment, local), 16);

    utc = horalux_open("UTC", "C", &error);
    if (utc == NULL) {
        printf("horalux_open: %s\n", error.message);
        return 1;
    }

    status = horalux_write_instant(utc, 1709643909, 250000000, "%F %T.%L %A %#Q", text, sizeof text, &length,
                                   &error);
    check_number("write: status", status, HORALUX_OK);
    check_text("write", text, "2024-03-05 13:05:09.250 Tuesday 2024-W10-2");
    check_number("write: length", (long long)length, (long long)strlen(text));

    formats[0] = "%d/%b/%Y:%H:%M:%S %z";
    status = horalux_read(utc, "05/Mar/2024:13:05:09 +0100", formats, 1, &moment, &error);
    check_number("read: status", status, HORALUX_OK);
    check_number("read: seconds", moment.seconds, 1709640309);
    check_number("read: hour", moment.local.hour, 12);

    status = horalux_write_text(utc, "2024-02-30", "%F", text, sizeof text, NULL, &error);
    check_number("error: status", status, HORALUX_BAD_TEXT);
    check_number("error: error.status", error.status, HORALUX_BAD_TEXT);
    check_text("error: message", error.message, "Day must be 1 - 29: 30");

    status = horalux_write_instant(utc, 0, 0, "%A %B", text, 8, NULL, &error);
    check_number("too small: status", status, HORALUX_BUFFER_TOO_SMALL);
    check_number("too small: needed", (long long)error.needed, 17);

    /* The calls of the interface's second node: a format read once, for values
     * to the nanosecond, and a search for a timestamp in a line. */
    check_number("horalux_version_number()", horalux_version_number(), HORALUX_VERSION_NUMBER);
    {
        horalux_writer* writer = horalux_prepare_writer(utc, "%FT%T.%#f%:z", &error);
        horalux_reader* reader = horalux_prepare_reader(utc, formats, 1, &error);
        const char* line = "127.0.0.1 - - [05/Mar/2024:13:05:09 +0100] \"GET / HTTP/1.1\" 200";
        size_t start = 0;
        size_t end = 0;
        if (writer == NULL || reader == NULL) {
            printf("prepare: %s\n", error.message);
            return 1;
        }
        status = horalux_writer_instant(writer, 1709643909, 250000001, text, sizeof text, &length, &error);
        check_text("writer", text, "2024-03-05T13:05:09.250000001+00:00");
        status = horalux_reader_find(reader, line, strlen(line), NULL, &start, &end, &moment, &error);
        check_number("find: status", status, HORALUX_OK);
        check_number("find: start", (long long)start, 15);
        check_number("find: end", (long long)end, 41);
        check_number("find: seconds", moment.seconds, 1709640309);
        status = horalux_writer_instant(writer, 0, 0, text, 8, &length, &error);
        check_number("too small: length", (long long)length, 35);
        horalux_writer_free(writer);
        horalux_reader_free(reader);
    }

    horalux_close(utc);
    if (failures == 0) printf("abi_test: the library keeps the header's contract\n");
    return failures == 0 ? 0 : 1;
}
