// Shared types and capacities of the plug-in. Every fixed buffer size lives here,
// so that each bound is stated once and every writer refers to it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace horalux {

// The broken-down moment. Eight unsigned 16-bit fields in the order and layout of
// the Windows SYSTEMTIME record, so that it can be handed to the Windows date and
// time services as one.
struct DateTimeValue {
    uint16_t year;
    uint16_t month;        // 1 to 12
    uint16_t dayOfWeek;    // 0 = Sunday to 6 = Saturday
    uint16_t day;          // 1 to 31
    uint16_t hour;         // 0 to 23
    uint16_t minute;       // 0 to 59
    uint16_t second;       // 0 to 59
    uint16_t millisecond;  // 0 to 999
};

static_assert(sizeof(DateTimeValue) == 16, "DateTimeValue must have the SYSTEMTIME layout");
static_assert(offsetof(DateTimeValue, dayOfWeek) == 4, "DateTimeValue must have the SYSTEMTIME layout");
static_assert(offsetof(DateTimeValue, millisecond) == 14, "DateTimeValue must have the SYSTEMTIME layout");

// Capacities in UTF-16 units, the terminating NUL included.
constexpr size_t ResultCapacity = 8192;     // the host's buffer of a variable function
constexpr size_t FormatCapacity = 8192;     // the entry's copy of the format string
constexpr size_t ExpansionCapacity = 8192;  // a host-variable expansion, and the host's longest line
constexpr size_t MarkerCapacity = 8193;     // the caret line under an echoed argument: a caret
                                            // under the terminator of a full argument text
constexpr size_t SpecifierCapacity = 1024;  // the text of one conversion specifier
constexpr size_t CaptionCapacity = 1024;    // the caption of the help box

// Results of the variable function.
constexpr int FunctionSucceeded = 0;
constexpr int FunctionFailed = -1;
constexpr int FunctionNoBuffer = 1;

}  // namespace horalux
