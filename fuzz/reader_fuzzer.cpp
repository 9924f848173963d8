// Fuzz target for input formats: CheckInputFormat on a format, ReadWithFormat of
// a text with it, each in an allocation of exactly its units and NUL, and
// ReadEpochSeconds on the text. The format read once into items must read as
// the format string does, write as it does in both dialects, and find in the
// text only what it reads there.
//
// Input: one header unit, the shape of the test platform (fuzz_input.h); then the
// format, UTF-16LE, up to the first NUL unit; then the text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "format/engine.h"
#include "format/items.h"
#include "format/reader.h"
#include "fuzz/fuzz_input.h"
#include "horalux/text.h"

namespace {

using horalux::DateTimeValue;

void Fail(const char* what) {
    std::fprintf(stderr, "reader fuzzer: %s\n", what);
    std::abort();
}

// A date of the calendar with its own day of week, and a time of day.
bool Valid(const DateTimeValue& v) {
    if (!horalux::IsYearInRange(v.year) || v.month < 1 || v.month > 12) return false;
    const int32_t dayNumber = horalux::DayNumberFromDate(v.year, v.month, v.day);
    return v.day >= 1 && dayNumber != horalux::NoDayNumber && v.dayOfWeek == dayNumber % 7 && v.hour <= 23 &&
           v.minute <= 59 && v.second <= 59 && v.millisecond <= 999;
}

std::unique_ptr<char16_t[]> Copy(const horalux::fuzz::Units& units, size_t from, size_t to) {
    std::unique_ptr<char16_t[]> text(new char16_t[to - from + 1]);
    for (size_t i = from; i < to; ++i) text[i - from] = units[i];
    text[to - from] = 0;
    return text;
}

// An error is described, and its caret stands in the text it echoes.
void CheckError(const horalux::ArgumentError& error, const char16_t* text, const char16_t* format) {
    if (error.message == horalux::Message::None) Fail("an error without a message");
    if (error.echo == nullptr) return;
    if (error.echo != text && error.echo != format) Fail("an echo of neither the text nor the format");
    if (error.caret < error.echo || error.caret > error.echo + horalux::TextLength(error.echo)) {
        Fail("a caret outside the echo");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static horalux::platform::TestPlatform platform;
    static horalux::ReadingNames names;
    const horalux::fuzz::Units units(data, size);
    horalux::fuzz::ShapePlatform(platform, units.At(0));
    horalux::platform::InstallTestPlatform(&platform);
    horalux::LoadReadingNames(names);

    size_t split = 1;
    while (split < units.count && units[split] != 0) ++split;
    const auto format = Copy(units, units.count > 1 ? 1 : 0, split < units.count ? split : units.count);
    const auto text = Copy(units, split < units.count ? split + 1 : units.count, units.count);

    horalux::ClockReading clock{};
    horalux::platform::ReadLocalTime(clock.local);
    horalux::platform::ReadSystemTime(clock.utc);
    horalux::ArgumentError error{};
    const int32_t checked = horalux::CheckInputFormat(format.get(), names, error);
    if (checked != 0) CheckError(error, text.get(), format.get());

    horalux::ReadMoment moment{};
    const int32_t read = horalux::ReadWithFormat(text.get(), format.get(), names, clock, moment, error);
    if (read == 0) {
        if (checked != 0) Fail("a format refused by the check read a text");
        if (!Valid(moment.value) || (moment.utc != 0 && moment.utc != 1)) Fail("an invalid moment read");
    } else {
        if (read != horalux::ArgumentFailed) Fail("an unknown result");
        CheckError(error, text.get(), format.get());
    }

    // The same format read once: the same reading, or the same error at the
    // same place.
    std::vector<horalux::FormatItem> items(horalux::CountFormatItems(format.get(), horalux::Dialect::Extended));
    horalux::PrepareFormatItems(format.get(), horalux::Dialect::Extended, items.data(), items.size());
    const horalux::PreparedFormat prepared{format.get(), items.data(), items.size()};
    horalux::ReadMoment once{};
    horalux::ArgumentError onceError{};
    const int32_t readOnce = horalux::ReadWithFormat(text.get(), prepared, names, clock, once, onceError);
    if (readOnce != read) Fail("a prepared format reads otherwise");
    if (read == 0 && (once.seconds != moment.seconds || once.nanosecond != moment.nanosecond || once.utc != moment.utc)) {
        Fail("a prepared format reads another moment");
    }
    if (read != 0 && (onceError.message != error.message || onceError.caret != error.caret)) {
        Fail("a prepared format fails otherwise");
    }
    horalux::FoundTimestamp found{};
    if (horalux::FindTimestamp(text.get(), &prepared, 1, names, clock, found)) {
        if (found.start >= found.end || found.end > horalux::TextLength(text.get())) Fail("a match outside the text");
        if (!Valid(found.moment.value)) Fail("an invalid moment found");
    }

    // Written with the format string and with its items, in both dialects.
    static char16_t written[horalux::ResultCapacity];
    static char16_t writtenOnce[horalux::ResultCapacity];
    const DateTimeValue value = read == 0 ? moment.value : clock.local;
    for (horalux::Dialect dialect : {horalux::Dialect::Plugin, horalux::Dialect::Extended}) {
        std::vector<horalux::FormatItem> writing(horalux::CountFormatItems(format.get(), dialect));
        horalux::PrepareFormatItems(format.get(), dialect, writing.data(), writing.size());
        const horalux::WritingRules rules{horalux::EscapedPercent::Twice, nullptr, nullptr, dialect};
        bool cut = false;
        bool cutOnce = false;
        const int64_t n = horalux::FormatDateTime(written, format.get(), value, 123456789, 1, rules, &cut);
        const int64_t m = horalux::WriteFormatItems(writtenOnce, format.get(), writing.data(), writing.size(), value,
                                                    123456789, 1, rules, &cutOnce);
        if (n != m || cut != cutOnce || std::char_traits<char16_t>::compare(written, writtenOnce, size_t(n)) != 0) {
            Fail("a prepared format writes otherwise");
        }
    }

    const int32_t epoch = horalux::ReadEpochSeconds(text.get(), moment, error);
    if (epoch == 0 && (!Valid(moment.value) || moment.utc != 1)) Fail("an invalid moment from seconds");
    if (epoch == horalux::ArgumentFailed) CheckError(error, text.get(), nullptr);
    horalux::platform::InstallTestPlatform(nullptr);
    return 0;
}
