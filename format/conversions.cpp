// The conversion characters: single numbers, texts built from several numbers,
// the locale's names and pictures, and the time zone.
#include "format/context.h"

#include "calendar/calendar.h"
#include "format/composites.h"
#include "format/flags.h"
#include "format/numeric.h"
#include "horalux/platform.h"
#include "horalux/text.h"

namespace horalux {

// One day number, that of 1 January, gives both where week 1 begins and how many
// weeks the year has.
IsoWeekDate IsoWeekDateOf(const DateTimeValue& value) {
    const uint32_t year = value.year;
    const int32_t newYear = DayNumberFromDate(year, 1, 1);
    if (newYear == NoDayNumber) return {year + 1, 1};
    const int32_t leap = IsLeapYear(int32_t(year));
    // Every quantity below is small and not negative.
    const uint32_t dayOfYear = uint32_t(DaysBeforeMonth[value.month][leap]) + value.day - 1;  // [0, 365]
    const uint32_t newYearWeekday = uint32_t(newYear) % 7;                                   // [0, 6], 0 = Sunday
    const uint32_t january4 = newYearWeekday + 3 < 7 ? newYearWeekday + 3 : newYearWeekday - 4;  // [0, 6]
    const uint32_t january4Iso = january4 == 0 ? 7 : january4;                               // [1, 7], 7 = Sunday
    // Week 1 begins on the Monday before 4 January: on day of year 3 - january4Iso
    // (zero-based, -1 = 31 December before), which is weekOneStart - 3.
    const uint32_t weekOneStart = 7 - january4Iso;  // [0, 6]
    if (dayOfYear + 3 < weekOneStart) return {year - 1, IsoWeeksInYear(year - 1)};
    const uint32_t week = (dayOfYear + 3 - weekOneStart) / 7 + 1;  // [1, 53]
    const uint32_t weeks = (newYearWeekday == 4 || (newYearWeekday == 3 && leap == 1)) ? 53 : 52;
    if (week > weeks) return {year + 1, 1};
    return {year, week};
}

namespace {

// The week of the year, week 1 beginning on the year's first Sunday (shift 6) or
// Monday (shift 5); the days before it are week 0.
uint32_t WeekOfYear(const DateTimeValue& value, int32_t shift) {
    const int32_t newYear = DayNumberFromDate(value.year, 1, 1);  // [1, 3067307]; mod 7 is its day of week
    return (uint32_t(newYear + shift) % 7 + uint32_t(DayOfYear(value))) / 7;
}

}  // namespace

uint32_t CalendarNumberOf(Field field, const DateTimeValue& value) {
    const uint32_t year = value.year;
    switch (field) {
        case Field::DayOfYear: return uint32_t(DayOfYear(value));
        case Field::DayNumber: return uint32_t(DayNumberFromDate(year, value.month, value.day));
        case Field::SundayWeek: return WeekOfYear(value, 6);
        case Field::MondayWeek: return WeekOfYear(value, 5);
        case Field::IsoWeek: return IsoWeekDateOf(value).week;
        case Field::IsoYear: return IsoWeekDateOf(value).year;
        case Field::IsoYearOfCentury: return IsoWeekDateOf(value).year % 100;
        case Field::MonthLength: return uint32_t(DaysInMonth[value.month][IsLeapYear(int32_t(year))]);
        case Field::YearLength: return uint32_t(365 + IsLeapYear(int32_t(year)));
        case Field::LeapFlag: return uint32_t(IsLeapYear(int32_t(year)));
        default: return 0;
    }
}

namespace {

// Writes a locale text after the specifier text; a failed call leaves the text as
// it was.
void PutLocaleText(SpecifierWriter& out, const FormatContext& context, uint32_t locale, uint32_t type) {
    out.Commit(platform::ReadLocaleInfo(context.locale, locale, type, out.End(), out.Room()));
}

// Offsets of a weekday in the Windows name lists, which begin with Monday.
uint32_t MondayFirstIndex(const DateTimeValue& value) { return (value.dayOfWeek + 6u) % 7u; }

uint32_t DesignatorType(const DateTimeValue& value) {
    return value.hour < 12 ? platform::LocaleAm : platform::LocalePm;
}

void PutPieces(const Piece (&pieces)[MaxPieces], const DateTimeValue& value, const FormatContext& context,
               uint32_t names, SpecifierWriter& out) {
    for (const Piece& piece : pieces) {
        switch (piece.field) {
            case Field::None: return;
            // Written whole: a long abbreviation is not cut, and a failed fetch
            // leaves the name out between its two dashes.
            case Field::AbbrevMonthName:
                PutLocaleText(out, context, names, platform::LocaleAbbrevMonthName1 + value.month - 1u);
                break;
            case Field::Designator:
                PutLocaleText(out, context, platform::LocaleUserDefault, DesignatorType(value));
                break;
            default: out.PutNumber(NumberOf(piece.field, value), piece.pattern.width, piece.pattern.pad); break;
        }
        out.PutText(piece.after);
    }
}

// Seconds since 1970-01-01 00:00:00 UTC of a local (or, with bias 0, UTC) value,
// the millisecond ignored; the bias is in seconds.
int64_t SecondsSince1970(const DateTimeValue& value, int64_t zoneBiasSeconds) {
    return SecondsOfDateTime(value) + zoneBiasSeconds;
}

// "+hhmm" east of Greenwich and at UTC, "-hhmm" west of it, or with a colon
// "+hh:mm"; the bias counts minutes west.
void PutZoneOffset(int32_t zoneBias, bool colon, SpecifierWriter& out) {
    out.Put(zoneBias > 0 ? u'-' : u'+');
    const uint32_t minutes = uint32_t(zoneBias < 0 ? -int64_t(zoneBias) : int64_t(zoneBias));
    out.PutNumber(minutes / 60, 2);
    if (colon) out.Put(u':');
    out.PutNumber(minutes % 60, 2);
}

// The units of a fraction of `digits` digits in a second, and in a nanosecond's
// count: 10^digits and 10^(9 - digits).
constexpr uint32_t FractionUnits(uint8_t digits) {
    uint32_t units = 1;
    for (uint8_t i = 0; i < digits; ++i) units *= 10;
    return units;
}

// Seconds since 1970 and their fraction as one signed number of the fraction's
// unit, rounded down as the seconds are: -0.75 s is -750 in milliseconds. The
// number may pass 64 bits (nanoseconds of the year 9999), so it is written as
// its seconds' digits followed by those of the fraction.
void PutEpochWithFraction(int64_t seconds, uint32_t nanosecond, uint8_t digits, SpecifierWriter& out) {
    const uint32_t units = FractionUnits(digits);                       // [1000, 10^9]
    uint32_t fraction = nanosecond / (1000000000u / units);              // [0, units)
    uint64_t whole = seconds < 0 ? uint64_t(0) - uint64_t(seconds) : uint64_t(seconds);
    if (seconds < 0) {
        out.Put(u'-');
        // -(whole - fraction / units): the fraction borrows a second from the whole.
        if (fraction != 0) {
            whole -= 1;
            fraction = units - fraction;
        }
    }
    if (whole == 0) {
        out.PutNumber(fraction);
        return;
    }
    out.PutSigned64(int64_t(whole));
    out.PutNumber(fraction, digits);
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
    out.PutText(context.zoneState == platform::ZoneDaylight ? context.zone.daylightName : context.zone.standardName);
}

}  // namespace

bool FindLocaleName(char16_t conversion, bool english, const DateTimeValue& value, uint32_t& locale, uint32_t& type) {
    locale = english ? platform::LocaleEnglishUnitedStates : platform::LocaleUserDefault;
    switch (conversion) {
        case u'a': type = platform::LocaleAbbrevDayName1 + MondayFirstIndex(value); return true;
        case u'A': type = platform::LocaleDayName1 + MondayFirstIndex(value); return true;
        case u'b':
        case u'h': type = platform::LocaleAbbrevMonthName1 + value.month - 1u; return true;
        case u'B': type = platform::LocaleMonthName1 + value.month - 1u; return true;
        case u'p':
            // The designators are the user's, E or not.
            locale = platform::LocaleUserDefault;
            type = DesignatorType(value);
            return true;
        default: return false;
    }
}

bool RunConversion(const FormatItem& item, const DateTimeValue& value, FormatContext& context, SpecifierWriter& out,
                   ConversionOutcome& outcome) {
    const char16_t conversion = item.conversion;
    const bool alternate = (item.flags & AlternateFlag) != 0;
    const bool english = (item.flags & EnglishFlag) != 0;
    if (item.role == ConversionRole::Engine || item.role == ConversionRole::Plain) return false;
    if (const NumericConversion* numeric = FindNumericConversion(conversion)) {
        const uint32_t number = NumberOf(numeric->field, value);
        const NumberPattern pattern = alternate ? numeric->alternatePattern : numeric->pattern;
        out.PutNumber(number, pattern.width, pattern.pad);
        outcome.numeric = true;
        outcome.lastNumber = number;
        outcome.romanValue = RomanValueOf(numeric->roman, number, alternate);
        return true;
    }

    uint32_t locale = 0;
    uint32_t type = 0;
    if (FindLocaleName(conversion, english, value, locale, type)) {
        char16_t* name = out.End();
        const int written = platform::ReadLocaleInfo(context.locale, locale, type, name, out.Room());
        // The English abbreviation of a weekday cut to two letters: Mo, Tu, We ...
        if (conversion == u'a' && english && alternate && written > 3) name[2] = 0;
        out.Commit(written);
        return true;
    }

    const uint32_t names = english ? platform::LocaleEnglishUnitedStates : platform::LocaleUserDefault;
    if (const CompositeConversion* composite = FindCompositeConversion(conversion)) {
        PutPieces(alternate ? composite->alternatePieces : composite->pieces, value, context, names, out);
        return true;
    }

    switch (conversion) {
        case u's': {
            const int64_t seconds = SecondsSince1970(value, WithZone(context).zoneBiasSeconds);
            if (item.fraction != 0) {
                PutEpochWithFraction(seconds, context.nanosecond, item.fraction, out);
                return true;
            }
            out.PutSigned64(seconds);
            // The ordinal suffix follows the digits as written: -1 is "-1st".
            const uint64_t magnitude = seconds < 0 ? uint64_t(0) - uint64_t(seconds) : uint64_t(seconds);
            outcome.numeric = true;
            outcome.lastNumber = uint32_t(magnitude % 100);
            outcome.romanValue = 0;
            return true;
        }
        case u'P': {
            char16_t* designator = out.End();
            const int written = platform::ReadLocaleInfo(context.locale, platform::LocaleUserDefault,
                                                         DesignatorType(value), designator, out.Room());
            if (written > 0) {
                for (char16_t* c = designator; *c != 0; ++c) *c = AsciiLower(*c);
            }
            out.Commit(written);
            return true;
        }
        case u'x':
            out.Commit(platform::FormatLocaleDate(context.locale, alternate ? platform::DateLong : platform::DateShort,
                                                  value, context.givenZone, out.End(), out.Room()));
            return true;
        case u'X':
            out.Commit(platform::FormatLocaleTime(context.locale,
                                                  alternate ? platform::TimeNoMarker | platform::TimeForce24Hour : 0,
                                                  value, context.givenZone, out.End(), out.Room()));
            return true;
        case u'c':
            out.Commit(platform::FormatLocaleDate(context.locale, alternate ? platform::DateLong : platform::DateShort,
                                                  value, context.givenZone, out.End(), out.Room()));
            out.Put(u' ');
            out.Commit(platform::FormatLocaleTime(context.locale, 0, value, context.givenZone, out.End(),
                                                  out.Room()));
            return true;
        case u'z': PutZoneOffset(WithZone(context).zoneBias, (item.flags & ColonFlag) != 0, out); return true;
        case u'f': {
            // Only the faces' language has %f: the microseconds, or under # the
            // nanoseconds.
            const uint32_t number = alternate ? context.nanosecond : context.nanosecond / 1000;
            out.PutNumber(number, item.fraction);
            outcome.numeric = true;
            outcome.lastNumber = number;
            outcome.romanValue = 0;
            return true;
        }
        case u'Z':
            if (alternate) {
                PutMilitaryZoneLetter(WithZone(context), out);
            } else {
                PutZoneName(WithZone(context), out);
            }
            return true;
        default: return false;
    }
}

}  // namespace horalux
