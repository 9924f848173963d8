// The conversion characters: single numbers, texts built from several numbers,
// the locale's names and pictures, and the time zone.
#include "format/context.h"

#include "calendar/calendar.h"
#include "horalux/platform.h"
#include "horalux/text.h"

namespace horalux {
namespace {

// The wsprintfW number patterns, written by SpecifierWriter::PutNumber: at least
// `width` characters, filled on the left with `pad`.
struct NumberPattern {
    uint8_t width;
    char16_t pad;
};

constexpr NumberPattern Plain{0, u'0'};         // "%u"
constexpr NumberPattern TwoDigits{2, u'0'};     // "%02u"
constexpr NumberPattern TwoColumns{2, u' '};    // "%2u"
constexpr NumberPattern ThreeDigits{3, u'0'};   // "%03u"
constexpr NumberPattern FourDigits{4, u'0'};    // "%04u"

// What a conversion reads from the value. The last two are texts, used inside the
// texts built from several fields.
enum class Field : uint8_t {
    None,  // ends a list of pieces
    Day,
    Month,
    Year,
    YearOfCentury,     // year mod 100
    Century,           // year / 100
    CenturyFromOne,    // (year + 99) / 100
    Hour,
    Hour12,            // 1 to 12
    Minute,
    Second,
    Millisecond,
    DayOfYear,         // 1 to 366
    DayNumber,         // 1 = 1 January 1601
    IsoWeekday,        // 1 = Monday ... 7 = Sunday
    Weekday,           // 0 = Sunday ... 6 = Saturday
    WeekdayFromOne,    // 1 = Sunday ... 7 = Saturday
    SundayWeek,        // 0 to 53, weeks beginning on Sunday
    MondayWeek,        // 0 to 53, weeks beginning on Monday
    IsoWeek,           // 1 to 53
    IsoYear,           // the ISO 8601 week-numbering year
    IsoYearOfCentury,
    MonthLength,       // 28 to 31
    YearLength,        // 365 or 366
    LeapFlag,          // 1 or 0
    AbbrevMonthName,   // text: the abbreviated month name, E honoured
    Designator,        // text: the AM/PM designator of the user locale
};

// Which number the O flag writes as a Roman numeral.
enum class RomanRule : uint8_t {
    None,         // O leaves the digits
    Number,       // the number itself
    Hour24,       // the hour, with 24 for hour 0 (there is no Roman zero)
    Hundredfold,  // the number, times 100 under # (a century as a year: MM)
};

struct NumericConversion {
    char16_t conversion;
    Field field;
    NumberPattern pattern;
    NumberPattern alternatePattern;  // under #
    RomanRule roman;
};

// The conversions whose text is one number. The last number is the number itself.
constexpr NumericConversion NumericConversions[] = {
    {u'd', Field::Day, TwoDigits, Plain, RomanRule::Number},
    {u'e', Field::Day, TwoColumns, Plain, RomanRule::Number},
    {u'm', Field::Month, TwoDigits, Plain, RomanRule::Number},
    {u'Y', Field::Year, TwoDigits, TwoDigits, RomanRule::Number},
    {u'y', Field::YearOfCentury, TwoDigits, Plain, RomanRule::None},
    {u'C', Field::Century, TwoDigits, TwoDigits, RomanRule::Hundredfold},
    {u'N', Field::CenturyFromOne, TwoDigits, TwoDigits, RomanRule::Hundredfold},
    {u'H', Field::Hour, TwoDigits, Plain, RomanRule::Hour24},
    {u'k', Field::Hour, TwoColumns, Plain, RomanRule::Hour24},
    {u'I', Field::Hour12, TwoDigits, Plain, RomanRule::Number},
    {u'l', Field::Hour12, TwoColumns, Plain, RomanRule::Number},
    {u'M', Field::Minute, TwoDigits, Plain, RomanRule::None},
    {u'S', Field::Second, TwoDigits, Plain, RomanRule::None},
    {u'L', Field::Millisecond, ThreeDigits, Plain, RomanRule::None},
    {u'j', Field::DayOfYear, ThreeDigits, Plain, RomanRule::Number},
    {u'J', Field::DayNumber, Plain, Plain, RomanRule::None},
    {u'u', Field::IsoWeekday, Plain, Plain, RomanRule::Number},
    {u'w', Field::Weekday, Plain, Plain, RomanRule::None},
    {u'K', Field::WeekdayFromOne, Plain, Plain, RomanRule::Number},
    {u'U', Field::SundayWeek, TwoDigits, Plain, RomanRule::None},
    {u'W', Field::MondayWeek, TwoDigits, Plain, RomanRule::None},
    {u'V', Field::IsoWeek, TwoDigits, Plain, RomanRule::Number},
    {u'G', Field::IsoYear, FourDigits, FourDigits, RomanRule::Number},
    {u'g', Field::IsoYearOfCentury, TwoDigits, TwoDigits, RomanRule::None},
    {u'\u00C6', Field::MonthLength, Plain, Plain, RomanRule::Number},  // Æ
    {u'\u00E6', Field::YearLength, Plain, Plain, RomanRule::Number},   // æ
    {u'\u00E7', Field::LeapFlag, Plain, Plain, RomanRule::None},       // ç
};

// One field of a text built from several, and the literal text that follows it.
struct Piece {
    Field field;
    NumberPattern pattern;  // unused for the text fields
    const char16_t* after;
};

constexpr int MaxPieces = 4;

struct CompositeConversion {
    char16_t conversion;
    Piece pieces[MaxPieces];           // ended by Field::None when shorter
    Piece alternatePieces[MaxPieces];  // under #
};

constexpr CompositeConversion CompositeConversions[] = {
    {u'D',
     {{Field::Month, TwoDigits, u"/"}, {Field::Day, TwoDigits, u"/"}, {Field::YearOfCentury, TwoDigits, u""}},
     {{Field::Month, Plain, u"/"}, {Field::Day, Plain, u"/"}, {Field::YearOfCentury, Plain, u""}}},
    {u'F',
     {{Field::Year, Plain, u"-"}, {Field::Month, TwoDigits, u"-"}, {Field::Day, TwoDigits, u""}},
     {{Field::Year, Plain, u"-"}, {Field::Month, Plain, u"-"}, {Field::Day, Plain, u""}}},
    {u'R',
     {{Field::Hour, TwoDigits, u":"}, {Field::Minute, TwoDigits, u""}},
     {{Field::Hour, Plain, u":"}, {Field::Minute, Plain, u""}}},
    {u'T',
     {{Field::Hour, TwoDigits, u":"}, {Field::Minute, TwoDigits, u":"}, {Field::Second, TwoDigits, u""}},
     {{Field::Hour, Plain, u":"}, {Field::Minute, Plain, u":"}, {Field::Second, Plain, u""}}},
    // The 12-hour clock keeps its two-digit fields under #.
    {u'r',
     {{Field::Hour12, TwoDigits, u":"}, {Field::Minute, TwoDigits, u":"}, {Field::Second, TwoDigits, u" "},
      {Field::Designator, Plain, u""}},
     {{Field::Hour12, TwoDigits, u":"}, {Field::Minute, TwoDigits, u":"}, {Field::Second, TwoDigits, u" "},
      {Field::Designator, Plain, u""}}},
    // The ordinal date; under # the ISO week date.
    {u'Q',
     {{Field::Year, FourDigits, u"-"}, {Field::DayOfYear, ThreeDigits, u""}},
     {{Field::IsoYear, FourDigits, u"-W"}, {Field::IsoWeek, TwoDigits, u"-"}, {Field::IsoWeekday, Plain, u""}}},
    {u'v',
     {{Field::Day, TwoColumns, u"-"}, {Field::AbbrevMonthName, Plain, u"-"}, {Field::Year, FourDigits, u""}},
     {{Field::Day, Plain, u"-"}, {Field::AbbrevMonthName, Plain, u"-"}, {Field::Year, Plain, u""}}},
};

// The military zone letters: index 12 + h stands for UTC+h, h from -12 to +12.
constexpr char16_t MilitaryZoneLetters[] = u"YXWVUTSRQPONZABCDEFGHIKLM";
static_assert(sizeof MilitaryZoneLetters / sizeof MilitaryZoneLetters[0] == 26, "25 letters and the NUL");
constexpr int32_t MaxMilitaryBias = 720;  // minutes, UTC-12 and UTC+12

constexpr int64_t SecondsPerDay = 86400;

const NumericConversion* FindNumericConversion(char16_t conversion) {
    for (const NumericConversion& entry : NumericConversions) {
        if (entry.conversion == conversion) return &entry;
    }
    return nullptr;
}

const CompositeConversion* FindCompositeConversion(char16_t conversion) {
    for (const CompositeConversion& entry : CompositeConversions) {
        if (entry.conversion == conversion) return &entry;
    }
    return nullptr;
}

struct IsoWeekDate {
    uint32_t year;
    uint32_t week;
};

// The ISO 8601 week-numbering year and week of a valid date.
IsoWeekDate IsoWeekDateOf(const DateTimeValue& value) {
    const uint32_t year = value.year;
    const int32_t dayOfYear = DaysBeforeMonth[value.month][IsLeapYear(int32_t(year))] + value.day - 1;  // [0, 365]
    const int32_t weekOneOffset = IsoWeekOneOffset(year);                                           // [-3, 3]
    // dayOfYear - weekOneOffset is at least -3, so the truncating division gives week 1
    // for the days before the offset too; they are sorted out below.
    const uint32_t week = uint32_t((dayOfYear - weekOneOffset) / 7 + 1);  // [1, 53]
    if (week > IsoWeeksInYear(year)) return {year + 1, 1};
    if (dayOfYear < weekOneOffset) return {year - 1, IsoWeeksInYear(year - 1)};
    return {year, week};
}

// The week of the year, week 1 beginning on the year's first Sunday (shift 6) or
// Monday (shift 5); the days before it are week 0.
uint32_t WeekOfYear(const DateTimeValue& value, int32_t shift) {
    const int32_t newYear = DayNumberFromDate(value.year, 1, 1);  // [1, 3067307]; mod 7 is its day of week
    return uint32_t(((newYear + shift) % 7 + DayOfYear(value)) / 7);
}

uint32_t NumberOf(Field field, const DateTimeValue& value) {
    const uint32_t year = value.year;
    switch (field) {
        case Field::Day: return value.day;
        case Field::Month: return value.month;
        case Field::Year: return year;
        case Field::YearOfCentury: return year % 100;
        case Field::Century: return year / 100;
        case Field::CenturyFromOne: return (year + 99) / 100;
        case Field::Hour: return value.hour;
        case Field::Hour12: return value.hour == 0 ? 12u : value.hour > 12 ? value.hour - 12u : value.hour;
        case Field::Minute: return value.minute;
        case Field::Second: return value.second;
        case Field::Millisecond: return value.millisecond;
        case Field::DayOfYear: return uint32_t(DayOfYear(value));
        case Field::DayNumber: return uint32_t(DayNumberFromDate(year, value.month, value.day));
        case Field::IsoWeekday: return value.dayOfWeek == 0 ? 7u : value.dayOfWeek;
        case Field::Weekday: return value.dayOfWeek;
        case Field::WeekdayFromOne: return value.dayOfWeek + 1u;
        case Field::SundayWeek: return WeekOfYear(value, 6);
        case Field::MondayWeek: return WeekOfYear(value, 5);
        case Field::IsoWeek: return IsoWeekDateOf(value).week;
        case Field::IsoYear: return IsoWeekDateOf(value).year;
        case Field::IsoYearOfCentury: return IsoWeekDateOf(value).year % 100;
        case Field::MonthLength: return uint32_t(DaysInMonth[value.month][IsLeapYear(int32_t(year))]);
        case Field::YearLength: return uint32_t(365 + IsLeapYear(int32_t(year)));
        case Field::LeapFlag: return uint32_t(IsLeapYear(int32_t(year)));
        default: return 0;  // the text fields
    }
}

uint32_t RomanValueOf(RomanRule rule, uint32_t number, bool alternate) {
    switch (rule) {
        case RomanRule::Number: return number;
        case RomanRule::Hour24: return number == 0 ? 24 : number;
        case RomanRule::Hundredfold: return alternate ? number * 100 : number;
        default: return 0;
    }
}

// Writes a locale text after the specifier text; a failed call leaves the text as
// it was.
void PutLocaleText(SpecifierWriter& out, uint32_t locale, uint32_t type) {
    out.Commit(platform::ReadLocaleInfo(locale, type, out.End(), out.Room()));
}

// Offsets of a weekday in the Windows name lists, which begin with Monday.
uint32_t MondayFirstIndex(const DateTimeValue& value) { return (value.dayOfWeek + 6u) % 7u; }

uint32_t DesignatorType(const DateTimeValue& value) {
    return value.hour < 12 ? platform::LocaleAm : platform::LocalePm;
}

void PutPieces(const Piece (&pieces)[MaxPieces], const DateTimeValue& value, uint32_t names, SpecifierWriter& out) {
    for (const Piece& piece : pieces) {
        switch (piece.field) {
            case Field::None: return;
            // Written whole: a long abbreviation is not cut, and a failed fetch
            // leaves the name out between its two dashes.
            case Field::AbbrevMonthName:
                PutLocaleText(out, names, platform::LocaleAbbrevMonthName1 + value.month - 1u);
                break;
            case Field::Designator: PutLocaleText(out, platform::LocaleUserDefault, DesignatorType(value)); break;
            default: out.PutNumber(NumberOf(piece.field, value), piece.pattern.width, piece.pattern.pad); break;
        }
        out.PutText(piece.after);
    }
}

// Seconds since 1970-01-01 00:00:00 UTC of a local (or, with bias 0, UTC) value,
// the millisecond ignored.
int64_t SecondsSince1970(const DateTimeValue& value, int32_t zoneBias) {
    const int64_t days = int64_t(DayNumberFromDate(value.year, value.month, value.day)) - UnixEpochDayNumber;
    // days in [-134774, 2932896], so the total stays near +-2.6e11: far inside 64 bits.
    return days * SecondsPerDay + int64_t(value.hour) * 3600 + int64_t(value.minute) * 60 + value.second +
           int64_t(zoneBias) * 60;
}

// "+hhmm" east of Greenwich and at UTC, "-hhmm" west of it; the bias counts
// minutes west.
void PutZoneOffset(int32_t zoneBias, SpecifierWriter& out) {
    out.Put(zoneBias > 0 ? u'-' : u'+');
    const uint32_t minutes = uint32_t(zoneBias < 0 ? -int64_t(zoneBias) : int64_t(zoneBias));
    out.PutNumber(minutes / 60, 2);
    out.PutNumber(minutes % 60, 2);
}

// The military letter of a whole-hour offset from UTC-12 to UTC+12, "-" for any
// other offset and for an invalid zone.
void PutMilitaryZoneLetter(const FormatContext& context, SpecifierWriter& out) {
    const int32_t bias = context.zoneBias;
    if (context.zoneState == platform::ZoneInvalid || bias % 60 != 0 || bias < -MaxMilitaryBias ||
        bias > MaxMilitaryBias) {
        out.Put(u'-');
        return;
    }
    out.Put(MilitaryZoneLetters[12 - bias / 60]);
}

// The zone's name; nothing for an invalid zone. Under utc the state is unknown and
// the standard name is the UTC zone's.
void PutZoneName(const FormatContext& context, SpecifierWriter& out) {
    if (context.zoneState == platform::ZoneInvalid) return;
    out.PutText(context.zoneState == platform::ZoneDaylight ? context.daylightName : context.standardName);
}

}  // namespace

bool RunConversion(char16_t conversion, bool alternate, bool english, const DateTimeValue& value,
                   const FormatContext& context, SpecifierWriter& out, ConversionOutcome& outcome) {
    if (const NumericConversion* numeric = FindNumericConversion(conversion)) {
        const uint32_t number = NumberOf(numeric->field, value);
        const NumberPattern pattern = alternate ? numeric->alternatePattern : numeric->pattern;
        out.PutNumber(number, pattern.width, pattern.pad);
        outcome.numeric = true;
        outcome.lastNumber = number;
        outcome.romanValue = RomanValueOf(numeric->roman, number, alternate);
        return true;
    }

    const uint32_t names = english ? platform::LocaleEnglishUnitedStates : platform::LocaleUserDefault;
    if (const CompositeConversion* composite = FindCompositeConversion(conversion)) {
        PutPieces(alternate ? composite->alternatePieces : composite->pieces, value, names, out);
        return true;
    }

    switch (conversion) {
        case u's': {
            const int64_t seconds = SecondsSince1970(value, context.zoneBias);
            out.PutSigned64(seconds);
            // The ordinal suffix follows the digits as written: -1 is "-1st".
            const uint64_t magnitude = seconds < 0 ? uint64_t(0) - uint64_t(seconds) : uint64_t(seconds);
            outcome.numeric = true;
            outcome.lastNumber = uint32_t(magnitude % 100);
            outcome.romanValue = 0;
            return true;
        }
        case u'a': {
            char16_t* name = out.End();
            const int written = platform::ReadLocaleInfo(names, platform::LocaleAbbrevDayName1 + MondayFirstIndex(value),
                                                         name, out.Room());
            // The English abbreviation cut to two letters: Mo, Tu, We ...
            if (english && alternate && written > 3) name[2] = 0;
            out.Commit(written);
            return true;
        }
        case u'A': PutLocaleText(out, names, platform::LocaleDayName1 + MondayFirstIndex(value)); return true;
        case u'b':
        case u'h': PutLocaleText(out, names, platform::LocaleAbbrevMonthName1 + value.month - 1u); return true;
        case u'B': PutLocaleText(out, names, platform::LocaleMonthName1 + value.month - 1u); return true;
        case u'p': PutLocaleText(out, platform::LocaleUserDefault, DesignatorType(value)); return true;
        case u'P': {
            char16_t* designator = out.End();
            const int written =
                platform::ReadLocaleInfo(platform::LocaleUserDefault, DesignatorType(value), designator, out.Room());
            if (written > 0) {
                for (char16_t* c = designator; *c != 0; ++c) *c = AsciiLower(*c);
            }
            out.Commit(written);
            return true;
        }
        case u'x':
            out.Commit(platform::FormatLocaleDate(alternate ? platform::DateLong : platform::DateShort, value,
                                                  out.End(), out.Room()));
            return true;
        case u'X':
            out.Commit(platform::FormatLocaleTime(alternate ? platform::TimeNoMarker | platform::TimeForce24Hour : 0,
                                                  value, out.End(), out.Room()));
            return true;
        case u'c':
            out.Commit(platform::FormatLocaleDate(alternate ? platform::DateLong : platform::DateShort, value,
                                                  out.End(), out.Room()));
            out.Put(u' ');
            out.Commit(platform::FormatLocaleTime(0, value, out.End(), out.Room()));
            return true;
        case u'z': PutZoneOffset(context.zoneBias, out); return true;
        case u'Z':
            if (alternate) {
                PutMilitaryZoneLetter(context, out);
            } else {
                PutZoneName(context, out);
            }
            return true;
        default: return false;
    }
}

}  // namespace horalux
