// Fuzz target for the date-time parser alone: ParseDateTime on a text in an
// allocation of exactly its units and NUL, and ReadDateTimeText, the reader of a
// date-time that stands alone, on the same text.
//
// Input: one header unit, the shape of the test platform (fuzz_input.h), of which
// the clock matters here; then the text, UTF-16LE.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "calendar/calendar.h"
#include "calendar/parser.h"
#include "fuzz/fuzz_input.h"
#include "horalux/text.h"
#include "plugin/errors.h"
#include "tests/support/host_capture.h"

namespace {

using horalux::DateTimeValue;
namespace testsupport = horalux::testsupport;

void Fail(const char* what) {
    std::fprintf(stderr, "parser fuzzer: %s\n", what);
    std::abort();
}

bool Same(const DateTimeValue& a, const DateTimeValue& b) {
    return a.year == b.year && a.month == b.month && a.dayOfWeek == b.dayOfWeek && a.day == b.day &&
           a.hour == b.hour && a.minute == b.minute && a.second == b.second && a.millisecond == b.millisecond;
}

// A date of the calendar with its own day of week, and a time of day.
bool Valid(const DateTimeValue& v) {
    if (!horalux::IsYearInRange(v.year) || v.month < 1 || v.month > 12) return false;
    const int32_t dayNumber = horalux::DayNumberFromDate(v.year, v.month, v.day);
    return v.day >= 1 && dayNumber != horalux::NoDayNumber && v.dayOfWeek == dayNumber % 7 && v.hour <= 23 &&
           v.minute <= 59 && v.second <= 59 && v.millisecond <= 999;
}

bool KnownCode(int32_t code) {
    static const int32_t codes[] = {100, 101, 102, 110, 111, 112, 120, 130, 131, 200, 201, 203};
    for (int32_t c : codes) {
        if (c == code) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static horalux::platform::TestPlatform platform;
    const horalux::fuzz::Units units(data, size);
    horalux::fuzz::ShapePlatform(platform, units.At(0));
    horalux::platform::InstallTestPlatform(&platform);
    horalux::fuzz::ShapeHost(units.At(0));

    const size_t length = units.count > 1 ? units.count - 1 : 0;
    std::unique_ptr<char16_t[]> text(new char16_t[length + 1]);
    for (size_t i = 0; i < length; ++i) text[i] = units[1 + i];
    text[length] = 0;

    DateTimeValue value{};
    const char16_t* rest = nullptr;
    int32_t utc = -1;
    horalux::ArgumentError error{};
    const int32_t code = horalux::ParseDateTime(text.get(), &value, &rest, &utc, &error);

    const std::u16string& errors = testsupport::Captured().standardError;
    if (!errors.empty()) Fail("the parser wrote a message itself");
    if (code == 0) {
        const size_t textLength = horalux::TextLength(text.get());
        if (rest < text.get() || rest > text.get() + textLength) Fail("the rest position is outside the text");
        if (horalux::IsWhiteSpace(*rest)) Fail("white space left at the rest position");
        if (utc != 0 && utc != 1) Fail("a utc flag other than 0 or 1");
        if (text[0] == u'*') {
            if (!Same(value, text[1] == u'*' ? platform.systemNow : platform.localNow)) Fail("a star that is not the clock");
        } else if (!Valid(value)) {
            Fail("an invalid date or time accepted");
        }
    } else {
        if (!KnownCode(code)) Fail("an unknown code");
        if (rest != nullptr || utc != -1) Fail("rest or utc written after an error");
        if (error.code != code || error.message == horalux::Message::None) Fail("an error not described");
        if (error.echo != nullptr &&
            (error.echo != text.get() || error.caret < text.get() ||
             error.caret > text.get() + horalux::TextLength(text.get()))) {
            Fail("a caret outside the text");
        }
        horalux::WriteArgumentError(error);
        if (errors.rfind(u"Horalux plugin: ", 0) != 0 || errors.size() < 2 ||
            errors.compare(errors.size() - 2, 2, u"\r\n") != 0) {
            Fail("an error without its whole message");
        }
    }
    // Standing alone, the text is a date-time exactly when the parser reads it
    // whole, white space around it aside.
    DateTimeValue alone{};
    int32_t aloneUtc = 0;
    horalux::ArgumentError aloneError{};
    const char16_t* const start = horalux::SkipWhiteSpace(text.get());
    const bool whole = code == 0 && *rest == 0 && start == text.get();
    const int32_t aloneCode = horalux::ReadDateTimeText(text.get(), alone, aloneUtc, aloneError);
    if (whole && (aloneCode != 0 || !Same(alone, value) || aloneUtc != utc)) Fail("a whole date-time not read alone");
    if (aloneCode != 0) {
        if (aloneError.message == horalux::Message::None) Fail("a date-time refused without a message");
        if (aloneError.echo != nullptr &&
            (aloneError.echo < text.get() || aloneError.caret < aloneError.echo ||
             aloneError.caret > text.get() + horalux::TextLength(text.get()))) {
            Fail("a caret outside the text standing alone");
        }
    }
    horalux::platform::InstallTestPlatform(nullptr);
    return 0;
}
