// The table of facts, in the order in which the lists show them.
#include "format/facts.h"

namespace horalux {

const Fact Facts[] = {
    // Numbers
    {FactGroup::Number, u"%d", u"day of the month, 01 to 31", u"%d"},
    {FactGroup::Number, u"%e", u"day of the month, space-padded, 1 to 31", u"%e"},
    {FactGroup::Number, u"%m", u"month, 01 to 12", u"%m"},
    {FactGroup::Number, u"%Y", u"year", u"%Y"},
    {FactGroup::Number, u"%y", u"last two digits of the year, 00 to 99", u"%y"},
    {FactGroup::Number, u"%C", u"century: year / 100", u"%C"},
    {FactGroup::Number, u"%N", u"century counted from 1: (year + 99) / 100", u"%N"},
    {FactGroup::Number, u"%H", u"hour, 00 to 23", u"%H"},
    {FactGroup::Number, u"%k", u"hour, space-padded, 0 to 23", u"%k"},
    {FactGroup::Number, u"%I", u"hour of the 12-hour clock, 01 to 12", u"%I"},
    {FactGroup::Number, u"%l", u"hour of the 12-hour clock, space-padded, 1 to 12", u"%l"},
    {FactGroup::Number, u"%M", u"minute, 00 to 59", u"%M"},
    {FactGroup::Number, u"%S", u"second, 00 to 59", u"%S"},
    {FactGroup::Number, u"%L", u"millisecond, 000 to 999", u"%L"},
    {FactGroup::Number, u"%f", u"microsecond, 000000 to 999999", u"%f", Dialect::Extended},
    {FactGroup::Number, u"%#f", u"nanosecond, 000000000 to 999999999", u"%#f", Dialect::Extended},
    {FactGroup::Number, u"%j", u"day of the year, 001 to 366", u"%j"},
    {FactGroup::Number, u"%J", u"day number: 1 is 1 January 1601", u"%J"},
    {FactGroup::Number, u"%u", u"ISO 8601 day of the week, 1 (Monday) to 7 (Sunday)", u"%u"},
    {FactGroup::Number, u"%w", u"day of the week, 0 (Sunday) to 6 (Saturday)", u"%w"},
    {FactGroup::Number, u"%K", u"day of the week, 1 (Sunday) to 7 (Saturday)", u"%K"},
    {FactGroup::Number, u"%U", u"week of the year, weeks from Sunday, 00 to 53", u"%U"},
    {FactGroup::Number, u"%W", u"week of the year, weeks from Monday, 00 to 53", u"%W"},
    {FactGroup::Number, u"%V", u"ISO 8601 week, 01 to 53", u"%V"},
    {FactGroup::Number, u"%G", u"ISO 8601 week-numbering year", u"%G"},
    {FactGroup::Number, u"%g", u"ISO 8601 week-numbering year, last two digits", u"%g"},
    {FactGroup::Number, u"%s", u"seconds since 1970-01-01 00:00:00 UTC", u"%s", Dialect::Plugin,
     u"epoch unix timestamp"},
    {FactGroup::Number, u"%s%L", u"milliseconds since 1970, one signed number; %s%f µs, %s%#f ns",
     u"%s%L", Dialect::Extended, u"epoch unix timestamp"},
    {FactGroup::Number, u"%\u00C6", u"days in the month", u"%\u00C6"},
    {FactGroup::Number, u"%\u00E6", u"days in the year", u"%\u00E6"},
    {FactGroup::Number, u"%\u00E7", u"1 in a leap year, else 0", u"%\u00E7"},

    // Texts built from several numbers
    {FactGroup::Composite, u"%D", u"date as month/day/year of the century", u"%D"},
    {FactGroup::Composite, u"%F", u"date as year-month-day", u"%F"},
    {FactGroup::Composite, u"%R", u"time as hour:minute", u"%R"},
    {FactGroup::Composite, u"%T", u"time as hour:minute:second", u"%T"},
    {FactGroup::Composite, u"%r", u"12-hour time and the AM/PM designator", u"%r"},
    {FactGroup::Composite, u"%Q", u"ordinal date, year-day; with # the ISO 8601 week date", u"%Q"},
    {FactGroup::Composite, u"%v", u"day-month-year with the abbreviated month name", u"%v"},

    // Names and the locale's pictures
    {FactGroup::Name, u"%a", u"abbreviated day name; with E and # its first two letters", u"%a"},
    {FactGroup::Name, u"%A", u"day name", u"%A"},
    {FactGroup::Name, u"%b", u"abbreviated month name", u"%b"},
    {FactGroup::Name, u"%h", u"abbreviated month name, as %b", u"%h"},
    {FactGroup::Name, u"%B", u"month name", u"%B"},
    {FactGroup::Name, u"%p", u"AM/PM designator", u"%p"},
    {FactGroup::Name, u"%P", u"AM/PM designator in lower case", u"%P", Dialect::Plugin, u"lowercase"},
    {FactGroup::Name, u"%x", u"the locale's date; with # its long date", u"%x"},
    {FactGroup::Name, u"%X", u"the locale's time; with # 24-hour, without designator", u"%X"},
    {FactGroup::Name, u"%c", u"the locale's date and time; with # the long date", u"%c"},

    // The time zone
    {FactGroup::Zone, u"%z", u"offset from UTC, +hhmm or -hhmm", u"%z", Dialect::Plugin, u"time zone timezone"},
    {FactGroup::Zone, u"%:z", u"offset from UTC with a colon, +hh:mm or -hh:mm", u"%:z", Dialect::Extended,
     u"time zone timezone"},
    {FactGroup::Zone, u"%Z", u"zone name; for a UTC value the UTC zone's name", u"%Z", Dialect::Plugin,
     u"time zone timezone"},
    {FactGroup::Zone, u"%#Z", u"military zone letter: Z is UTC, A to M east, N to Y west", u"%#Z", Dialect::Plugin,
     u"time zone timezone"},

    // The engine's own
    {FactGroup::Engine, u"%%", u"a percent sign", u"%%"},
    {FactGroup::Engine, u"%n", u"a line feed", u"%n", Dialect::Plugin, u"newline"},
    {FactGroup::Engine, u"%t", u"a tab", u"%t"},
    {FactGroup::Engine, u"%@", u"weekday letter: U M T W R F S from Sunday", u"%@"},
    {FactGroup::Engine, u"%q", u"any character without a conversion stands for itself", u"%q"},

    // Modifier flags
    {FactGroup::Flag, u"#", u"alternate form: fewer digits, the long date, final-J numerals", u"%#d"},
    {FactGroup::Flag, u"E", u"English day and month names", u"%EA"},
    {FactGroup::Flag, u"O", u"Roman numeral of a numeric conversion", u"%OY"},
    {FactGroup::Flag, u"?", u"English ordinal suffix of a numeric conversion", u"%?u"},
    {FactGroup::Flag, u"~", u"the locale's native digits", u"%~d"},
    {FactGroup::Flag, u"!", u"upper case, A to Z", u"%!B", Dialect::Plugin, u"uppercase capitals"},
    {FactGroup::Flag, u"^", u"upper case, as !", u"%^a", Dialect::Plugin, u"uppercase capitals"},
    {FactGroup::Flag, u",", u"lower case, a to z", u"%,B", Dialect::Plugin, u"lowercase"},

    // Escape sequences
    {FactGroup::Escape, u"\\a", u"alert", u"\\a"},
    {FactGroup::Escape, u"\\b", u"backspace", u"\\b"},
    {FactGroup::Escape, u"\\c", u"comma", u"\\c"},
    {FactGroup::Escape, u"\\e", u"escape", u"\\e"},
    {FactGroup::Escape, u"\\f", u"form feed", u"\\f"},
    {FactGroup::Escape, u"\\k", u"grave accent", u"\\k"},
    {FactGroup::Escape, u"\\n", u"line feed", u"\\n", Dialect::Plugin, u"newline"},
    {FactGroup::Escape, u"\\p", u"percent sign", u"\\p"},
    {FactGroup::Escape, u"\\q", u"quotation mark", u"\\q"},
    {FactGroup::Escape, u"\\r", u"carriage return", u"\\r"},
    {FactGroup::Escape, u"\\t", u"tab", u"\\t"},
    {FactGroup::Escape, u"\\v", u"vertical tab", u"\\v"},
    {FactGroup::Escape, u"\\-", u"nothing; ends a numeric escape", u"\\x41\\-42"},
    {FactGroup::Escape, u"\\#N", u"character of 1 to 5 decimal digits, 1 to 65535", u"\\#72\\#105"},
    {FactGroup::Escape, u"\\ooo", u"character of 1 to 3 octal digits, 1 to 511", u"\\101"},
    {FactGroup::Escape, u"\\xHHHH", u"UTF-16 unit of 1 to 4 hexadecimal digits", u"\\x41"},
    {FactGroup::Escape, u"\\uHHHH", u"character of 1 to 4 hexadecimal digits, no surrogate", u"\\u00E9"},
    {FactGroup::Escape, u"\\UHHHHHHHH", u"character of 1 to 8 hexadecimal digits, up to 10FFFF", u"\\U1F600"},
    {FactGroup::Escape, u"\\\\", u"any other character after \\ stands for itself", u"\\\\"},

    // The padding clause
    {FactGroup::Clause, u"{{N}}", u"pad to N units (1 to 1023), aligned right", u"%d{{5}}"},
    {FactGroup::Clause, u"{{+N}}", u"aligned right, as {{N}}", u"%d{{+5}}"},
    {FactGroup::Clause, u"{{-N}}", u"aligned left", u"%d{{-5}}"},
    {FactGroup::Clause, u"{{~N}}", u"centred", u"%d{{~6}}"},
    {FactGroup::Clause, u"{{.M}}", u"cut to at most M units; {{N.M}} pads and cuts", u"%B{{.3}}"},
    {FactGroup::Clause, u"{{N:C}}", u"fill with the character C", u"%d{{5:*}}"},
    {FactGroup::Clause, u"{{N:NUM}}", u"fill with character NUM: decimal, 0x hexadecimal, 0 octal", u"%d{{5:48}}"},
};

// The array's bound comes from its initializer, so the count follows any entry that is added or
// removed. The header declares Facts with an unknown bound, so sizeof works only here, and other
// files must read FactCount instead. The header's earlier extern declaration gives this const its
// external linkage. Without it, a namespace-scope const would be internal, and other files could
// not link to it.
const size_t FactCount = sizeof Facts / sizeof Facts[0];

// Returns a string literal with static storage, which callers keep or print without freeing. The
// headings need not repeat the enum's comments: Engine's heading is "Characters".
const char16_t* FactGroupTitle(FactGroup group) {
    // The switch has no default label, so an enumerator added to FactGroup without a case here can
    // be caught by compilers that warn on unhandled enumerators.
    switch (group) {
        case FactGroup::Number: return u"Numbers";
        case FactGroup::Composite: return u"Texts built from several numbers";
        case FactGroup::Name: return u"Names and the locale's pictures";
        case FactGroup::Zone: return u"The time zone";
        // The entries of this group (%%, %n, %t, %@, %q) each write a single character.
        case FactGroup::Engine: return u"Characters";
        // The heading tells the reader where a flag goes, which the flag's bare syntax ("#", "E")
        // does not show.
        case FactGroup::Flag: return u"Modifier flags, between % and the conversion";
        case FactGroup::Escape: return u"Escape sequences";
        // As with the flags, the heading gives the clause's place, since its syntax alone
        // ("{{N}}") omits the conversion before it.
        case FactGroup::Clause: return u"The padding clause, right after a conversion";
    }
    // Reached only for a value outside the eight enumerators, such as FactGroup(8) cast from a
    // uint8_t. It returns a string rather than nullptr, so a caller that prints the heading needs
    // no check. It also keeps control from reaching the end of a function that returns a value.
    return u"";
}

}  // namespace horalux
