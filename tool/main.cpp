// horalux: the format language of @HORALUX on the command line, with the
// conventions of GNU date: options read as getopt_long reads them, errors on
// standard error behind "horalux: ", exit status 0 for a result, 1 for bad input
// and 2 for bad usage, and every byte of the output checked on its way out.
#include <cstring>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "calendar/errors.h"
#include "calendar/parser.h"
#include "format/call.h"
#include "format/engine.h"
#include "format/facts.h"
#include "format/reader.h"
#include "horalux/text.h"
#include "horalux/types.h"
#include "horalux/utf8.h"
#include "horalux/version.h"
#include "platform/zone.h"
#include "tool/input_text.h"
#include "calendar/shown.h"
#include "tool/system.h"

namespace horalux::tool {
namespace {

using system::Stream;

constexpr int ExitSuccess = 0;
constexpr int ExitBadInput = 1;
constexpr int ExitUsage = 2;

// The most units a text may have to be written in one call: the argument text
// in the host's buffer, a date-time, a format string, a line of a file.
constexpr size_t MaxTextUnits = ResultCapacity - 1;
static_assert(FormatCapacity - 1 == MaxTextUnits, "a format string and an argument text take as many units");

// Buffered writing of UTF-16 text to one stream. Block-buffered, or a line at a
// time while a person is watching. A failed write is remembered, and what comes
// after it is dropped.
class Output {
public:
    explicit Output(Stream stream) : stream_(stream) {}

    void SetLineBuffered(bool lineBuffered) { lineBuffered_ = lineBuffered; }

    void Put(const char16_t* units, size_t count) {
        // A result fits the buffer's room nearly always: one copy.
        if (count <= Capacity - length_) {
            std::memcpy(buffer_ + length_, units, count * sizeof(char16_t));
            length_ += count;
            return;
        }
        while (count > 0) {
            if (length_ == Capacity) Drain(false);
            const size_t n = count < Capacity - length_ ? count : Capacity - length_;
            for (size_t i = 0; i < n; ++i) buffer_[length_ + i] = units[i];
            length_ += n;
            units += n;
            count -= n;
        }
    }
    void Put(const char16_t* text) { Put(text, TextLength(text)); }
    void Put(const std::u16string& text) { Put(text.data(), text.size()); }
    void PutRepeated(char16_t unit, size_t count) {
        for (size_t i = 0; i < count; ++i) Put(&unit, 1);
    }

    void EndLine() {
        // The line end of the system: LF, or CR LF.
        const char16_t* const lineEnd = system::LineEnd();
        if (lineEnd[1] == 0 && length_ < Capacity) {
            buffer_[length_++] = lineEnd[0];
        } else {
            Put(lineEnd);
        }
        if (lineBuffered_) Drain(true);
    }

    // Writes everything buffered; false once a write has failed.
    bool Flush() {
        Drain(true);
        return !failed_;
    }

    const std::u16string& ErrorText() const { return error_; }

private:
    static constexpr size_t Capacity = 1 << 16;

    // Writes the buffer; unless `all`, a high surrogate at its end waits for its
    // low half, so that a pair is encoded whole.
    void Drain(bool all) {
        size_t count = length_;
        if (!all && count > 0 && SurrogateClass(buffer_[count - 1]) == 1) --count;
        if (count > 0 && !failed_) failed_ = !system::Write(stream_, buffer_, count, error_);
        for (size_t i = count; i < length_; ++i) buffer_[i - count] = buffer_[i];
        length_ -= count;
    }

    Stream stream_;
    bool lineBuffered_ = false;
    bool failed_ = false;
    std::u16string error_;
    size_t length_ = 0;
    char16_t buffer_[Capacity];
};

// The process's two output streams, and the buffers of one call.
Output standardOutput(Stream::Output);
Output standardError(Stream::Error);
char16_t result[ResultCapacity];
char16_t format[FormatCapacity];
char16_t line[ResultCapacity];

// "horalux: " and a message of the tool's own, on a line of its own.
void Complain(const std::u16string& text) {
    standardError.Put(u"horalux: ");
    standardError.Put(text);
    standardError.EndLine();
    standardError.Flush();
}

int UsageHint() {
    standardError.Put(u"Try 'horalux --help' for more information.");
    standardError.EndLine();
    standardError.Flush();
    return ExitUsage;
}

int UsageError(const std::u16string& text) {
    Complain(text);
    return UsageHint();
}

// Outside text as a message shows it, its controls escaped. `rawBytes`: the text
// keeps bytes that were not UTF-8 (an argument marked not valid).
std::u16string Shown(const char16_t* text, size_t count, bool rawBytes) {
    std::u16string shown;
    for (const char16_t *p = text, *end = text + count; p < end;) {
        const ShownCharacter character = ShowCharacter(p, end, rawBytes);
        shown.append(character.units, character.count);
    }
    return shown;
}
std::u16string Shown(const std::u16string& text, bool rawBytes) { return Shown(text.data(), text.size(), rawBytes); }
std::u16string Shown(const Argument& argument) { return Shown(argument.text, !argument.valid); }

std::u16string Decimal(uint64_t value) {
    std::u16string digits;
    do {
        digits.insert(digits.begin(), char16_t(u'0' + value % 10));
        value /= 10;
    } while (value != 0);
    return digits;
}

// Where a text comes from: an argument, or a line of a file, which a message
// names by the file's name and the line's number. The name is made only for a
// message, not for every line.
struct Place {
    const std::u16string* file;  // nullptr for an argument
    uint64_t line;
};

std::u16string Named(const Place& place) {
    return place.file == nullptr ? u"" : *place.file + u":" + Decimal(place.line) + u": ";
}

// An error of the argument, as the plug-in writes it, behind "horalux: " and, for
// a line of a file, the file's name and the line's number. The echo is written
// with its controls escaped, so that a line of a file cannot drive the terminal,
// and the caret stands under the character at fault as a terminal shows the echo.
void WriteArgumentError(const ArgumentError& error, const Place& place) {
    standardError.Put(u"horalux: ");
    standardError.Put(Named(place));
    char16_t message[MessageCapacity];
    standardError.Put(message, WriteMessageText(error, system::LineEnd(), message));
    if (error.echo != nullptr) {
        standardError.EndLine();
        size_t column = 0;
        const char16_t* const end = TextEnd(error.echo);
        for (const char16_t* p = error.echo; p < end;) {
            const char16_t* const start = p;
            const ShownCharacter shown = ShowCharacter(p, end, false);
            standardError.Put(shown.units, shown.count);
            if (start >= error.caret) continue;
            column += shown.columns;
        }
        standardError.EndLine();
        standardError.PutRepeated(u' ', column);
        standardError.Put(u"^");
        standardError.EndLine();
    }
    standardError.Flush();
}

// A text the tool takes in: valid UTF-8 (always so on Windows) and no longer than
// a call can take. `what` names it in a message.
bool Acceptable(const Argument& argument, const char16_t* what) {
    if (!argument.valid) {
        Complain(std::u16string(u"invalid UTF-8 in ") + what);
        return false;
    }
    if (argument.text.size() > MaxTextUnits) {
        char16_t message[MessageCapacity];
        WriteTooLongText(what, message);
        Complain(message);
        return false;
    }
    return true;
}

// The current moment, read once for every value of the run, and the zone in
// force at it.
ClockReading clock;
platform::ZoneInForce zoneNow;

void ReadClock() {
    platform::ReadSystemTime(clock.utc);
    clock.local = clock.utc;
    zoneNow = platform::ZoneInForce{platform::ZoneStandard, 0, u"UTC"};
    platform::FindLocalTimeAt(SecondsOfDateTime(clock.utc), clock.utc.millisecond, clock.local, zoneNow);
}

// The language of FORMAT: the faces', to the nanosecond; -t writes the
// plug-in's.
Dialect dialect = Dialect::Extended;

// Writes `value` (and its `nanosecond`) through the format string `formatText`
// with `zone` in force, or in UTC (`utc` 1, no zone). A result that would not
// fit whole is an error.
bool WriteInZone(const DateTimeValue& value, uint32_t nanosecond, int32_t utc, const platform::ZoneInForce* zone,
                 const char16_t* formatText, const Place& place) {
    bool cut = false;
    const int64_t length = FormatDateTime(result, formatText, value, nanosecond, utc,
                                          WritingRules{EscapedPercent::Once, zone, nullptr, dialect}, &cut);
    if (cut) {
        char16_t message[MessageCapacity];
        WriteTooLongText(u"the result", message);
        Complain(Named(place) + message);
        return false;
    }
    standardOutput.Put(result, size_t(length));
    standardOutput.EndLine();
    return true;
}

// Writes `value` through the format string `formatText`. A date tool writes a
// local value in the zone in force at that value, found by the zone's own rules
// for that date (where the plug-in keeps the zone in force now); a local time
// that the zone skips is an error.
bool WriteValue(const DateTimeValue& value, uint32_t nanosecond, int32_t utc, const char16_t* formatText,
                const Place& place) {
    platform::ZoneInForce found;
    const platform::ZoneInForce* zone = nullptr;
    if (utc == 0) {
        // Now is found from the instant itself, which also tells the two
        // occurrences of a repeated hour apart.
        zone = SameMoment(value, clock.local) ? &zoneNow : platform::FindZoneAtLocalTime(value, found);
        if (zone == nullptr) {
            ArgumentError error{0, Message::SkippedLocalTime, {value.year, value.month, value.day, value.hour,
                                                              value.minute}, nullptr, nullptr};
            WriteArgumentError(error, place);
            return false;
        }
    }
    return WriteInZone(value, nanosecond, utc, zone, formatText, place);
}

// Writes an instant, `seconds` since 1970 and `nanosecond`, through the format
// string as the local time it is, with the zone in force at it: the instant
// tells a repeated hour apart, and no local time is skipped. An instant of the
// calendar's first or last hours can be a local time outside it.
bool WriteInstant(int64_t seconds, uint32_t nanosecond, const Place& place) {
    DateTimeValue local;
    platform::ZoneInForce zone;
    if (!platform::FindLocalTimeAt(seconds, uint16_t(nanosecond / 1000000), local, zone)) {
        WriteArgumentError(ArgumentError{0, Message::DateRange, {MinYear, MaxYear}, nullptr, nullptr}, place);
        return false;
    }
    return WriteInZone(local, nanosecond, 0, &zone, format, place);
}

// The names and pictures of the locale that -i reads with, loaded once a run
// and only when -i is given; too large a record for the stack.
ReadingNames readingNames;
// The input formats of -i, in the order given, each read once; none reads as the
// plug-in reads.
std::vector<std::vector<FormatItem>> inputItems;
std::vector<PreparedFormat> inputFormats;

// Writes the moment named by `dateTime` through the format string. Read with
// the input formats, or as "@SECONDS", a moment in UTC is written as the local
// time it is; the plug-in's own date-times keep their UTC marker.
bool WriteDateTime(const char16_t* dateTime, const Place& place) {
    ReadMoment moment = {};
    ArgumentError error;
    int32_t code = 0;
    if (!inputFormats.empty()) {
        code = ReadWithFormats(dateTime, inputFormats.data(), inputFormats.size(), readingNames, clock, moment,
                               error);
    } else {
        int64_t seconds = 0;
        uint32_t nanosecond = 0;
        code = ReadEpochInstant(dateTime, seconds, nanosecond, error);
        if (code == 0) return WriteInstant(seconds, nanosecond, place);
        if (code == NoEpochSeconds) {
            code = ReadDateTimeText(dateTime, moment.value, moment.utc, error, &clock);
            if (code == 0) {
                return WriteValue(moment.value, uint32_t(moment.value.millisecond) * 1000000u, moment.utc, format,
                                  place);
            }
        }
    }
    if (code != 0) {
        WriteArgumentError(error, place);
        return false;
    }
    if (moment.utc == 0) return WriteValue(moment.value, moment.nanosecond, 0, format, place);
    return WriteInstant(moment.seconds, moment.nanosecond, place);
}

// The lines of an input, read in large blocks. A line that cannot be a date-time
// because it has more bytes than the longest text of 8191 units needs is skipped
// to its end and reported as too long.
class LineReader {
public:
    explicit LineReader(InputText& input) : input_(input) {}

    // The next line without its line feed; false at the end of the input or after
    // a failed read (then `error` is not empty).
    bool Next(const char*& bytes, size_t& count, bool& tooLong, std::u16string& error) {
        tooLong = false;
        for (;;) {
            if (const void* found = std::memchr(block_ + scanned_, '\n', end_ - scanned_)) {
                const size_t i = size_t(static_cast<const char*>(found) - block_);
                bytes = block_ + begin_;
                count = i - begin_;
                begin_ = scanned_ = i + 1;
                return true;
            }
            scanned_ = end_;
            if (end_ - begin_ > MaxLineBytes) {
                // Too long: drop what there is and the rest of the line.
                tooLong = true;
                skipping_ = true;
                begin_ = scanned_ = end_;
            }
            if (atEnd_) {
                if (begin_ == end_ && !skipping_) return false;
                bytes = block_ + begin_;
                count = end_ - begin_;
                begin_ = scanned_ = end_;
                tooLong = skipping_;
                skipping_ = false;
                return true;
            }
            if (begin_ > 0) {
                for (size_t i = begin_; i < end_; ++i) block_[i - begin_] = block_[i];
                end_ -= begin_;
                scanned_ -= begin_;
                begin_ = 0;
            }
            const long n = input_.Read(block_ + end_, Capacity - end_, error);
            if (n < 0) return false;
            if (n == 0) atEnd_ = true;
            end_ += size_t(n);
            if (skipping_) {
                // Still inside the line that was too long: look for its end.
                for (size_t i = 0; i < end_; ++i) {
                    if (block_[i] == '\n') {
                        bytes = block_;
                        count = 0;
                        tooLong = true;
                        skipping_ = false;
                        begin_ = scanned_ = i + 1;
                        return true;
                    }
                }
                begin_ = scanned_ = end_;
            }
        }
    }

private:
    // A line of 8191 units has at most three bytes a unit, and a carriage return.
    static constexpr size_t MaxLineBytes = 3 * MaxTextUnits + 1;
    static constexpr size_t Capacity = 1 << 16;
    static_assert(Capacity > MaxLineBytes, "a whole line fits the block");
    // A read comes after at most MaxLineBytes of a line.
    static_assert(Capacity - MaxLineBytes >= InputText::MinReadCapacity, "a read has room for a unit of UTF-16");

    InputText& input_;
    char block_[Capacity];
    size_t begin_ = 0;    // the start of the line being read
    size_t scanned_ = 0;  // no line feed before this
    size_t end_ = 0;
    bool atEnd_ = false;
    bool skipping_ = false;
};

// -f: one date-time a line. A bad line is reported and the run goes on.
int WriteEachLine(const Argument& path) {
    system::Input input;
    std::u16string error;
    if (!system::OpenInput(path, input, error)) {
        Complain(Shown(path) + u": " + error);
        return ExitBadInput;
    }
    const std::u16string name = input.standardInput ? u"(standard input)" : Shown(path);
    // Someone typing the date-times sees each result as soon as the line is done.
    if (input.terminal) standardOutput.SetLineBuffered(true);
    InputText text(input);
    LineReader reader(text);
    int status = ExitSuccess;
    const char* bytes = nullptr;
    size_t count = 0;
    bool tooLong = false;
    for (uint64_t number = 1; reader.Next(bytes, count, tooLong, error); ++number) {
        const Place place{&name, number};
        if (count > 0 && bytes[count - 1] == '\r') --count;
        size_t length = 0;
        const Utf8Status decoded =
            tooLong ? Utf8Status::TooLong
                    : DecodeUtf8Text(reinterpret_cast<const unsigned char*>(bytes), count, line, ResultCapacity, length);
        if (decoded != Utf8Status::Ok) {
            char16_t tooLongLine[MessageCapacity];
            if (decoded == Utf8Status::TooLong) WriteTooLongText(u"the line", tooLongLine);
            const char16_t* invalid = text.TextEncoding() == Encoding::Utf8 ? u"invalid UTF-8" : u"invalid UTF-16";
            Complain(Named(place) + (decoded == Utf8Status::Invalid ? invalid
                                     : decoded == Utf8Status::Nul   ? u"a NUL character in the line"
                                                                    : tooLongLine));
            status = ExitBadInput;
            continue;
        }
        if (!WriteDateTime(line, place)) status = ExitBadInput;
    }
    if (!error.empty()) {
        Complain(name + u": " + error);
        status = ExitBadInput;
    }
    system::CloseInput(input);
    return status;
}

// -t: the argument text of the plug-in, verbatim.
int WriteArgumentText(const std::u16string& text) {
    DateTimeValue value = {};
    int32_t utc = 0;
    const char16_t* formatText = nullptr;
    ArgumentError error;
    if (ReadArgumentText(text.c_str(), value, utc, formatText, error, &clock) != 0) {
        WriteArgumentError(error, Place{nullptr, 0});
        return ExitBadInput;
    }
    CopyBounded(format, formatText);
    dialect = Dialect::Plugin;
    return WriteValue(value, uint32_t(value.millisecond) * 1000000u, utc, format, Place{nullptr, 0}) ? ExitSuccess
                                                                                                       : ExitBadInput;
}

// -r: the file's last modification time, as date -r writes it.
int WriteModificationTime(const Argument& path) {
    int64_t seconds = 0;
    uint32_t nanosecond = 0;
    std::u16string error;
    if (!system::ReadModificationTime(path, seconds, nanosecond, error)) {
        Complain(Shown(path) + u": " + error);
        return ExitBadInput;
    }
    return WriteInstant(seconds, nanosecond, Place{nullptr, 0}) ? ExitSuccess : ExitBadInput;
}

// -i: each input format must be one that reads, before any text is read with
// it. A fault is a usage error, shown with a caret in the format.
int CheckInputFormats(const std::vector<const Argument*>& formats) {
    for (const Argument* argument : formats) {
        if (!Acceptable(*argument, u"the input format")) return ExitBadInput;
    }
    LoadReadingNames(readingNames);
    for (const Argument* argument : formats) {
        ArgumentError error;
        if (CheckInputFormat(argument->text.c_str(), readingNames, error) != 0) {
            WriteArgumentError(error, Place{nullptr, 0});
            return UsageHint();
        }
        const char16_t* text = argument->text.c_str();
        std::vector<FormatItem>& items = inputItems.emplace_back(CountFormatItems(text, Dialect::Extended));
        PrepareFormatItems(text, Dialect::Extended, items.data(), items.size());
    }
    for (size_t i = 0; i < formats.size(); ++i) {
        inputFormats.push_back(PreparedFormat{formats[i]->text.c_str(), inputItems[i].data(), inputItems[i].size()});
    }
    return ExitSuccess;
}

void WriteHelp() {
    Output& out = standardOutput;
    const char16_t* const lines[] = {
        u"Usage: horalux [OPTION]... FORMAT",
        u"  or:  horalux -t 'DATETIME,FORMAT'",
        u"Write the current date and time, or the date and time given, through FORMAT.",
        u"",
        u"  -d, --date=DATETIME  write DATETIME instead of now",
        u"  -f, --file=FILE      write each DATETIME of FILE, one a line; - reads",
        u"                         standard input",
        u"  -i, --input-format=IFORMAT",
        u"                       read the DATETIME of -d or each line of -f with",
        u"                         IFORMAT, written as a FORMAT; given more than",
        u"                         once, each in turn until one reads all of it",
        u"  -r, --reference=FILE",
        u"                       write the last modification time of FILE",
        u"  -t, --text=TEXT      write TEXT as @HORALUX[TEXT] does: DATETIME, a comma",
        u"                         or semicolon, and FORMAT",
        u"  -u, --utc            take UTC as the local zone",
        u"      --help           display this help and exit (also /? on Windows)",
        u"      --version        output version information and exit",
        u"",
        u"DATETIME is * (now), ** (now in UTC), +N or -N (today plus N days),",
        u"YYYY-MM-DD, YYYY-Www-D (ISO week date) or YYYY-DDD (ordinal date); each of",
        u"the last four may be followed by a time of day, after T or a blank, hh:mm,",
        u"hh:mm:ss or hh:mm:ss.fff, and by Z or UTC for a UTC value. DATETIME may",
        u"also be @SECONDS, seconds since 1970-01-01 00:00 UTC with an optional sign",
        u"and fraction, which is written as the local time it is. With -i, DATETIME",
        u"is read with IFORMAT instead, and a time read in UTC or with an offset is",
        u"written as the local time it is.",
        u"",
        u"A + before FORMAT is dropped, as date drops it: +%F is %F. A FORMAT that",
        u"begins with a plus sign begins with \\+ (or ++).",
        u"",
        u"FORMAT is written as it stands, apart from these:",
    };
    for (const char16_t* text : lines) {
        out.Put(text);
        out.EndLine();
    }
    size_t width = 0;
    for (size_t i = 0; i < FactCount; ++i) {
        const size_t n = TextLength(Facts[i].syntax);
        if (n > width) width = n;
    }
    for (size_t i = 0; i < FactCount; ++i) {
        const Fact& fact = Facts[i];
        if (i == 0 || Facts[i - 1].group != fact.group) {
            out.EndLine();
            out.Put(FactGroupTitle(fact.group));
            out.Put(u":");
            out.EndLine();
        }
        out.Put(u"  ");
        out.Put(fact.syntax);
        out.PutRepeated(u' ', width + 2 - TextLength(fact.syntax));
        out.Put(fact.description);
        out.EndLine();
    }
    const char16_t* const closing[] = {
        u"",
        u"Exit status: 0 for a result, 1 for bad input, 2 for bad usage.",
        u"The whole reference: man horalux, or reference.html in the release archive.",
    };
    for (const char16_t* text : closing) {
        out.Put(text);
        out.EndLine();
    }
}

void WriteVersion() {
    const char16_t* const lines[] = {
        u"horalux " HORALUX_VERSION_TEXT,
        u"" HORALUX_COPYRIGHT,
        u"This is free software: you are free to change and redistribute it.",
        u"There is NO WARRANTY, to the extent permitted by law.",
    };
    for (const char16_t* text : lines) {
        standardOutput.Put(text);
        standardOutput.EndLine();
    }
}

enum class Mode { Now, Date, File, Reference, Text };

struct Options {
    bool utc = false;
    bool help = false;
    bool version = false;
    Mode mode = Mode::Now;
    const Argument* value = nullptr;  // the date-time, file or argument text
    std::vector<const Argument*> inputFormats;
    std::vector<const Argument*> operands;
};

struct LongOption {
    const char16_t* name;
    char16_t shortName;  // the short option it stands for
    bool takesValue;
};

constexpr LongOption LongOptions[] = {
    {u"date", u'd', true},      {u"file", u'f', true},      {u"input-format", u'i', true},
    {u"reference", u'r', true}, {u"text", u't', true},      {u"utc", u'u', false},
    {u"universal", u'u', false}, {u"help", u'h', false},    {u"version", u'v', false},
};

// Records one option; a value, when it takes one, in `value`. Returns an error
// text, or an empty one.
std::u16string Apply(Options& options, char16_t option, const Argument* value) {
    switch (option) {
        case u'u': options.utc = true; return u"";
        case u'h': options.help = true; return u"";
        case u'v': options.version = true; return u"";
        case u'i': options.inputFormats.push_back(value); return u"";
        default: break;
    }
    const Mode mode = option == u'd'   ? Mode::Date
                      : option == u'f' ? Mode::File
                      : option == u'r' ? Mode::Reference
                                       : Mode::Text;
    if (options.mode != Mode::Now && options.mode != mode) {
        return u"the options -d, -f, -r and -t are mutually exclusive";
    }
    options.mode = mode;
    options.value = value;
    return u"";
}

// The value joined to its option from `start` on: not valid when bytes that were
// not UTF-8 fall in it, whatever the option before it.
Argument JoinedValue(const Argument& argument, size_t start) {
    Argument value{argument.text.substr(start), true};
    const std::u16string& text = value.text;
    for (size_t i = 0; i < text.size() && !argument.valid; ++i) {
        // The low half of a pair is no byte, whatever its value.
        if (SurrogateClass(text[i]) == 1 && i + 1 < text.size() && SurrogateClass(text[i + 1]) == 2) {
            ++i;
        } else if (IsRawByteUnit(text[i])) {
            value.valid = false;
        }
    }
    return value;
}

// Reads the command line as getopt_long does: options and operands in any order,
// clusters of short options, a value joined to its option or in the next
// argument, long options by any unambiguous beginning, "--" ending the options.
// Returns an error text, or an empty one.
std::u16string ReadOptions(const std::vector<Argument>& arguments, Options& options,
                           std::vector<Argument>& joinedValues) {
    joinedValues.reserve(arguments.size());
    const char16_t* const helpSwitch = system::HelpSwitch();
    bool optionsEnded = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const Argument& argument = arguments[i];
        const std::u16string& text = argument.text;
        if (!optionsEnded && helpSwitch != nullptr && text == helpSwitch) {
            options.help = true;
            continue;
        }
        if (optionsEnded || text.size() < 2 || text[0] != u'-') {
            options.operands.push_back(&argument);
            continue;
        }
        if (text == u"--") {
            optionsEnded = true;
            continue;
        }
        if (text[1] == u'-') {
            const size_t equals = text.find(u'=');
            const std::u16string name = text.substr(2, equals == std::u16string::npos ? std::u16string::npos : equals - 2);
            const LongOption* found = nullptr;
            int matches = 0;
            for (const LongOption& option : LongOptions) {
                const std::u16string full = option.name;
                if (full == name) {
                    found = &option;
                    matches = 1;
                    break;
                }
                if (!name.empty() && full.compare(0, name.size(), name) == 0) {
                    // "--utc" and "--universal" are one option under two names.
                    if (found == nullptr || found->shortName != option.shortName) ++matches;
                    found = &option;
                }
            }
            if (matches == 0) return u"unrecognized option '" + Shown(argument) + u"'";
            if (matches > 1) return u"option '" + Shown(argument) + u"' is ambiguous";
            const std::u16string shown = std::u16string(u"--") + found->name;
            const Argument* value = nullptr;
            if (found->takesValue) {
                if (equals != std::u16string::npos) {
                    joinedValues.push_back(JoinedValue(argument, equals + 1));
                    value = &joinedValues.back();
                } else if (i + 1 < arguments.size()) {
                    value = &arguments[++i];
                } else {
                    return u"option '" + shown + u"' requires an argument";
                }
            } else if (equals != std::u16string::npos) {
                return u"option '" + shown + u"' doesn't allow an argument";
            }
            const std::u16string problem = Apply(options, found->shortName, value);
            if (!problem.empty()) return problem;
            continue;
        }
        for (size_t j = 1; j < text.size(); ++j) {
            const char16_t option = text[j];
            if (option == u'u') {
                options.utc = true;
                continue;
            }
            if (option != u'd' && option != u'f' && option != u'i' && option != u'r' && option != u't') {
                const std::u16string letter = text.substr(j, SurrogateClass(option) == 1 ? 2 : 1);
                return u"invalid option -- '" + Shown(letter, !argument.valid) + u"'";
            }
            const Argument* value = nullptr;
            if (j + 1 < text.size()) {
                joinedValues.push_back(JoinedValue(argument, j + 1));
                value = &joinedValues.back();
            } else if (i + 1 < arguments.size()) {
                value = &arguments[++i];
            } else {
                return u"option requires an argument -- '" + std::u16string(1, option) + u"'";
            }
            const std::u16string problem = Apply(options, option, value);
            if (!problem.empty()) return problem;
            break;
        }
    }
    return u"";
}

int RunOptions(const Options& options) {
    if (options.help) {
        WriteHelp();
        return ExitSuccess;
    }
    if (options.version) {
        WriteVersion();
        return ExitSuccess;
    }
    // -i reads the date-times of -d and -f; the argument text of -t stays the
    // plug-in's, and -r and now read none.
    if (!options.inputFormats.empty() && options.mode != Mode::Date && options.mode != Mode::File) {
        return UsageError(u"the option -i applies only to -d and -f");
    }
    // As with date, -u makes UTC the local zone, whatever the mode.
    if (options.utc) platform::TakeUtcAsLocalZone();
    if (platform::LocalZoneCountsLeapSeconds()) {
        Complain(platform::LeapSecondZoneMessage);
        return ExitBadInput;
    }
    ReadClock();
    if (options.mode == Mode::Text) {
        if (!options.operands.empty()) return UsageError(u"extra operand '" + Shown(*options.operands[0]) + u"'");
        if (!Acceptable(*options.value, u"the argument text")) return ExitBadInput;
        return WriteArgumentText(options.value->text);
    }
    if (options.operands.empty()) return UsageError(u"missing FORMAT");
    if (options.operands.size() > 1) return UsageError(u"extra operand '" + Shown(*options.operands[1]) + u"'");
    if (!options.inputFormats.empty()) {
        const int status = CheckInputFormats(options.inputFormats);
        if (status != ExitSuccess) return status;
    }
    const Argument& operand = *options.operands[0];
    // One + before the format, as date takes it, is not part of the format.
    const Argument formatArgument =
        operand.text.empty() || operand.text[0] != u'+' ? operand : Argument{operand.text.substr(1), operand.valid};
    if (!Acceptable(formatArgument, u"FORMAT")) return ExitBadInput;
    CopyBounded(format, formatArgument.text.c_str());
    switch (options.mode) {
        case Mode::Date:
            if (!Acceptable(*options.value, u"the date-time")) return ExitBadInput;
            return WriteDateTime(options.value->text.c_str(), Place{nullptr, 0}) ? ExitSuccess : ExitBadInput;
        case Mode::File: return WriteEachLine(*options.value);
        case Mode::Reference: return WriteModificationTime(*options.value);
        default:
            return WriteValue(clock.local, uint32_t(clock.local.millisecond) * 1000000u, 0, format, Place{nullptr, 0})
                       ? ExitSuccess
                       : ExitBadInput;
    }
}

}  // namespace

int Run(const std::vector<Argument>& arguments) {
    standardOutput.SetLineBuffered(system::IsTerminal(Stream::Output));
    Options options;
    std::vector<Argument> joinedValues;
    const std::u16string problem = ReadOptions(arguments, options, joinedValues);
    int status = problem.empty() ? RunOptions(options) : UsageError(problem);
    // Every byte must reach its destination: a full disk or a closed stream is
    // reported, never lost.
    if (!standardOutput.Flush()) {
        Complain(u"write error: " + standardOutput.ErrorText());
        status = ExitBadInput;
    }
    return status;
}

}  // namespace horalux::tool
