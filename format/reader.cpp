// The format language read backwards.
#include "format/reader.h"

namespace horalux {

void LoadReadingNames(ReadingNames& names) { names = ReadingNames{}; }

int32_t CheckInputFormat(const char16_t* format, const ReadingNames&, ArgumentError& error) {
    error = ArgumentError{0, Message::ExpectedEnd, {}, format, format};
    return ArgumentFailed;
}

int32_t ReadWithFormat(const char16_t* text, const char16_t*, const ReadingNames&, const ClockReading&, ReadMoment&,
                       ArgumentError& error) {
    error = ArgumentError{0, Message::ExpectedEnd, {}, text, text};
    return ArgumentFailed;
}

int32_t ReadWithFormats(const char16_t* text, const char16_t* const*, size_t, const ReadingNames&,
                        const ClockReading&, ReadMoment&, ArgumentError& error) {
    error = ArgumentError{0, Message::ExpectedEnd, {}, text, text};
    return ArgumentFailed;
}

int32_t ReadEpochSeconds(const char16_t* text, ReadMoment&, ArgumentError& error) {
    error = ArgumentError{0, Message::ExpectedEnd, {}, text, text};
    return ArgumentFailed;
}

}  // namespace horalux
