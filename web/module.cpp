// The playground's module: the whole call of the format language and the table of
// facts, exported to the page's script. The script writes an argument text into
// the text buffer, calls horalux_call, and reads the result from the same buffer,
// or the error text from the error buffer, and the items of the format with the
// text each wrote. The buffers are the module's only data that change; each call
// starts them afresh.
#include <cstdint>

#include "calendar/calendar.h"
#include "calendar/errors.h"
#include "calendar/parser.h"
#include "format/call.h"
#include "format/engine.h"
#include "format/facts.h"
#include "format/flags.h"
#include "format/items.h"
#include "horalux/text.h"
#include "horalux/types.h"
#include "platform/zone.h"

#define HORALUX_EXPORT(name) extern "C" __attribute__((export_name(name)))

namespace horalux::web {
namespace {

// The faces a call writes as: the page's own, which writes as the tool and the
// library do (the zone in force at the value, their dialect), and Take Command's,
// which writes as the plug-in does (the zone in force when it runs, its dialect).
constexpr uint32_t TakeCommandFace = 1;

// An error as the tool writes it after "horalux: ": the message, and under it,
// when the position of the fault is known, an empty line, the argument text and a
// caret under the fault. The last line end is left out.
constexpr size_t ErrorTextCapacity = MessageCapacity + ResultCapacity + MarkerCapacity + 2;

// A format string of the longest argument text has at most one item a unit.
constexpr size_t ItemCapacity = ResultCapacity;
// The items the page explains in words, each with the facts that say what it is;
// a longer format is explained up to there.
constexpr size_t ExplainedItems = 500;
// The facts of one item: its conversion or escape, each flag, and the parts of
// its padding clause; NoFact ends a shorter list.
constexpr size_t ItemFactCapacity = 12;
constexpr uint16_t NoFact = 0xffff;

// One item as the page reads it: its units in the argument text [from, to), the
// result's length after it, and what it is, packed as the Info bits below say.
struct ItemRecord {
    uint32_t from;
    uint32_t to;
    uint32_t end;
    uint32_t info;
};

// The bits of ItemRecord::info: the kind, the conversion role, the flags, and
// whether the item is written otherwise by the plug-in's dialect.
constexpr uint32_t InfoRoleShift = 8;
constexpr uint32_t InfoFlagsShift = 16;
constexpr uint32_t InfoExtended = 1u << 24;

char16_t text[ResultCapacity];
char16_t errorText[ErrorTextCapacity];
char16_t format[FormatCapacity];
FormatItem items[ItemCapacity];
uint32_t itemEnds[ItemCapacity];
ItemRecord itemRecords[ItemCapacity];
uint16_t itemFacts[ExplainedItems][ItemFactCapacity];
uint32_t itemCount;
bool resultCut;  // the last call's result was cut at the buffer's end
uint32_t errorPart;  // the input at fault in the last call's error: 1 the date-time, 2 the format

// Appends to errorText; the one place that writes into it, clamped at its end.
struct ErrorWriter {
    size_t length = 0;

    void Put(char16_t unit) {
        if (length + 1 < ErrorTextCapacity) errorText[length++] = unit;
    }
    void Put(const char16_t* units, size_t count) {
        for (size_t i = 0; i < count; ++i) Put(units[i]);
    }
    // A message of the tool's own, which follows "horalux: " in lower case,
    // stands alone on the page as a sentence.
    void PutSentence(const char16_t* units, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            const char16_t unit = units[i];
            Put(i == 0 && unit >= u'a' && unit <= u'z' ? char16_t(unit - u'a' + u'A') : unit);
        }
    }
};

void WriteErrorText(const ArgumentError& error) {
    ErrorWriter out;
    char16_t message[MessageCapacity];
    size_t length = WriteMessageText(error, u"\n", message);
    if (error.echo == nullptr && length > 0 && message[length - 1] == u'\n') --length;
    out.Put(message, length);
    if (error.echo != nullptr) {
        out.Put(u'\n');
        out.Put(error.echo, TextLength(error.echo));
        out.Put(u'\n');
        for (const char16_t* p = error.echo; p < error.caret; ++p) out.Put(u' ');
        out.Put(u'^');
    }
    errorText[out.length] = 0;
}

// Describes `error` and gives the call's failure. Only an empty format string is
// the format's fault; every other error is found while the date-time is read,
// or where it should end.
int32_t Fail(const ArgumentError& error) {
    WriteErrorText(error);
    errorPart = error.message == Message::MissingFormat ? 2 : 1;
    return -1;
}

bool SameText(const char16_t* a, const char16_t* b) {
    while (*a != 0 && *a == *b) ++a, ++b;
    return *a == *b;
}

// The fact whose syntax is `syntax`, or NoFact.
uint16_t FactOfSyntax(const char16_t* syntax) {
    for (size_t i = 0; i < FactCount; ++i) {
        if (SameText(Facts[i].syntax, syntax)) return uint16_t(i);
    }
    return NoFact;
}

// The fact of the specifier `%` `prefix` `conversion`, the pair's low half after it.
uint16_t FactOfConversion(const char16_t* prefix, const FormatItem& item) {
    char16_t syntax[8] = {u'%'};
    size_t n = 1;
    for (const char16_t* p = prefix; *p != 0; ++p) syntax[n++] = *p;
    syntax[n++] = item.conversion;
    if (item.low != 0) syntax[n++] = item.low;
    syntax[n] = 0;
    return FactOfSyntax(syntax);
}

// The escape's entry: a numeric form by the unit after the backslash, a named
// one by its letter, and any other character standing for itself.
uint16_t FactOfEscape(const char16_t* escape) {
    const char16_t second = escape[1];
    const char16_t* numeric = second == u'#'                      ? u"\\#N"
                              : second >= u'0' && second <= u'7' ? u"\\ooo"
                              : second == u'x'                    ? u"\\xHHHH"
                              : second == u'u'                    ? u"\\uHHHH"
                              : second == u'U'                    ? u"\\UHHHHHHHH"
                                                                  : nullptr;
    if (numeric != nullptr) return FactOfSyntax(numeric);
    const char16_t named[3] = {u'\\', second, 0};
    const uint16_t fact = second != 0 ? FactOfSyntax(named) : NoFact;
    return fact != NoFact ? fact : FactOfSyntax(u"\\\\");
}

// The conversions of the faces' dialect that the plug-in writes as plain
// characters, or as two numbers.
bool IsExtendedOnly(const FormatItem& item) {
    if (item.kind != ItemKind::Conversion) return false;
    return (item.conversion == u'f' && item.role == ConversionRole::Other) || (item.flags & ColonFlag) != 0 ||
           (item.conversion == u's' && item.fraction != 0);
}

// The facts that say what `item` of `formatText` is, into `facts`.
void FindItemFacts(const char16_t* formatText, const FormatItem& item, uint16_t (&facts)[ItemFactCapacity]) {
    size_t n = 0;
    const auto add = [&](uint16_t fact) {
        if (fact == NoFact || n == ItemFactCapacity) return;
        for (size_t i = 0; i < n; ++i) {
            if (facts[i] == fact) return;
        }
        facts[n++] = fact;
    };
    if (item.kind == ItemKind::Character) add(FactOfEscape(formatText + item.from));
    if (item.kind == ItemKind::Conversion) {
        // A conversion with a form of its own under a flag (%#Z, %#f, %:z) is
        // that form, and the flag says no more.
        uint8_t flags = item.flags;
        uint16_t conversion = NoFact;
        if ((flags & ColonFlag) != 0) conversion = FactOfConversion(u":", item);
        if (conversion == NoFact && (flags & AlternateFlag) != 0) {
            conversion = FactOfConversion(u"#", item);
            if (conversion != NoFact) flags &= uint8_t(~AlternateFlag);
        }
        // Epoch seconds with their fraction as one number have an entry of their
        // own, which names each fraction.
        if (conversion == NoFact && item.conversion == u's' && item.fraction != 0) conversion = FactOfSyntax(u"%s%L");
        if (conversion == NoFact) conversion = FactOfConversion(u"", item);
        if (conversion == NoFact && item.role == ConversionRole::Plain) conversion = FactOfSyntax(u"%q");
        add(conversion);
        for (const char16_t* f = ModifierFlags; *f != 0; ++f) {
            const uint8_t bit = ModifierFlagBit(*f);
            if ((flags & bit) == 0) continue;
            flags &= uint8_t(~bit);  // '^' is the bit of '!', said once
            const char16_t flag[2] = {*f, 0};
            add(FactOfSyntax(flag));
        }
        if (item.clause) {
            const PaddingClause& clause = item.padding;
            if (clause.width != 0) {
                add(FactOfSyntax(clause.alignment == Alignment::Left     ? u"{{-N}}"
                                 : clause.alignment == Alignment::Centre ? u"{{~N}}"
                                                                         : u"{{N}}"));
            }
            if (clause.maxLength != 0) add(FactOfSyntax(u"{{.M}}"));
            if (clause.fill != u' ') add(FactOfSyntax(u"{{N:C}}"));
        }
    }
    for (size_t i = n; i < ItemFactCapacity; ++i) facts[i] = NoFact;
}

// Records the items of the format string, which begins at `formatStart` in the
// argument text, with the result's length after each.
void RecordItems(size_t count, uint32_t formatStart) {
    itemCount = uint32_t(count);
    for (size_t i = 0; i < count; ++i) {
        const FormatItem& item = items[i];
        itemRecords[i] = ItemRecord{formatStart + item.from, formatStart + item.to, itemEnds[i],
                                    uint32_t(item.kind) | uint32_t(item.role) << InfoRoleShift |
                                        uint32_t(item.flags) << InfoFlagsShift |
                                        (IsExtendedOnly(item) ? InfoExtended : 0)};
        if (i < ExplainedItems) FindItemFacts(format, item, itemFacts[i]);
    }
}

// The page's call: the tool's reading of the argument text and the tool's
// writing, each local value in the zone in force at it. `dateTimeUnits` is the
// length of the date-time field, or -1 when the text did not come from the two
// fields: a date-time that ends earlier, at a comma or semicolon typed into its
// field, is an error there, where the plug-in would take the rest as format.
int32_t CallAsPage(int32_t dateTimeUnits) {
    ClockReading clock;
    platform::ZoneInForce zoneNow;
    const bool readsClock = ReadsTheClock(text);
    if (readsClock) {
        platform::ReadSystemTime(clock.utc);
        clock.local = clock.utc;
        zoneNow = platform::ZoneInForce{platform::ZoneStandard, 0, u"UTC"};
        platform::FindLocalTimeAt(SecondsOfDateTime(clock.utc), clock.utc.millisecond, clock.local, zoneNow);
    }
    DateTimeValue value = {};
    int32_t utc = 0;
    const char16_t* formatText = nullptr;
    ArgumentError error;
    if (ReadArgumentText(text, value, utc, formatText, error, readsClock ? &clock : nullptr) != 0) return Fail(error);
    const uint32_t formatStart = uint32_t(formatText - text);
    if (dateTimeUnits >= 0 && formatStart != uint32_t(dateTimeUnits) + 1) {
        return Fail(ArgumentError{0, Message::ExpectedEnd, {}, text, formatText - 1});
    }
    platform::ZoneInForce found;
    const platform::ZoneInForce* zone = nullptr;
    if (utc == 0) {
        // Now is found from the instant itself, which also tells the two
        // occurrences of a repeated hour apart.
        zone = readsClock && SameMoment(value, clock.local) ? &zoneNow : platform::FindZoneAtLocalTime(value, found);
        if (zone == nullptr) {
            return Fail(ArgumentError{0, Message::SkippedLocalTime,
                                      {value.year, value.month, value.day, value.hour, value.minute}, nullptr,
                                      nullptr});
        }
    }
    // The engine empties the buffer before it writes, so the format string is
    // read from a copy; the argument text fills at most ResultCapacity - 1 units.
    static_assert(FormatCapacity >= ResultCapacity, "a format string from the buffer fits its copy");
    CopyBounded(format, formatText);
    const size_t count = PrepareFormatItems(format, Dialect::Extended, items, ItemCapacity);
    const WritingRules rules{EscapedPercent::Once, zone, nullptr, Dialect::Extended};
    WriteFormatItems(text, format, items, count, value, uint32_t(value.millisecond) * 1000000u, utc, rules,
                     &resultCut, itemEnds);
    RecordItems(count, formatStart);
    return int32_t(TextLength(text));
}

}  // namespace
}  // namespace horalux::web

using namespace horalux;

HORALUX_EXPORT("horalux_text") char16_t* HoraluxText() { return web::text; }
HORALUX_EXPORT("horalux_text_capacity") uint32_t HoraluxTextCapacity() { return ResultCapacity; }
HORALUX_EXPORT("horalux_error") const char16_t* HoraluxError() { return web::errorText; }

// Formats the argument text in the text buffer as `face` writes it (0 the page,
// 1 Take Command), with a '%' of an escape written once. For the page,
// `dateTimeUnits` is the length of the date-time field (-1: not known). Returns
// the length of the result, now in the text buffer, or -1 with the error text in
// the error buffer and the text buffer as it was.
HORALUX_EXPORT("horalux_call") int32_t HoraluxCall(uint32_t face, int32_t dateTimeUnits) {
    web::errorText[0] = 0;
    web::text[ResultCapacity - 1] = 0;
    web::resultCut = false;
    web::errorPart = 0;
    web::itemCount = 0;
    if (face == web::TakeCommandFace) {
        ArgumentError error;
        if (FormatArgumentText(web::text, EscapedPercent::Once, error, &web::resultCut) != 0) return web::Fail(error);
        return int32_t(TextLength(web::text));
    }
    return web::CallAsPage(dateTimeUnits);
}

// 1 when the last call's result was cut where the plug-in's buffer ends, as the
// plug-in cuts it; 0 otherwise.
HORALUX_EXPORT("horalux_result_cut") uint32_t HoraluxResultCut() { return web::resultCut ? 1 : 0; }

// Which input the last call's error is about: 1 the date-time, 2 the format
// string; 0 after a result.
HORALUX_EXPORT("horalux_error_part") uint32_t HoraluxErrorPart() { return web::errorPart; }

// The items of the last page call's format, none after an error or another
// face's call: `count` records of four units, from, to (in the argument text),
// the result's length after the item, and what it is.
HORALUX_EXPORT("horalux_item_count") uint32_t HoraluxItemCount() { return web::itemCount; }
HORALUX_EXPORT("horalux_items") const web::ItemRecord* HoraluxItems() { return web::itemRecords; }

// The facts of item `index`, for the first horalux_explained_items items: up to
// horalux_item_fact_capacity fact numbers, 0xffff after the last.
HORALUX_EXPORT("horalux_explained_items") uint32_t HoraluxExplainedItems() { return web::ExplainedItems; }
HORALUX_EXPORT("horalux_item_fact_capacity") uint32_t HoraluxItemFactCapacity() { return web::ItemFactCapacity; }
HORALUX_EXPORT("horalux_item_facts") const uint16_t* HoraluxItemFacts(uint32_t index) {
    return index < web::ExplainedItems ? web::itemFacts[index] : nullptr;
}

// Writes into the error buffer what the tool says of an argument text too long
// for the buffer, which the page refuses before the call, and returns it.
HORALUX_EXPORT("horalux_too_long_error") const char16_t* HoraluxTooLongError() {
    char16_t message[MessageCapacity];
    web::ErrorWriter out;
    out.PutSentence(message, WriteTooLongText(u"the argument text", message));
    web::errorText[out.length] = 0;
    return web::errorText;
}

HORALUX_EXPORT("horalux_fact_count") uint32_t HoraluxFactCount() { return uint32_t(FactCount); }

// The texts of fact `index`: 0 the heading of its group, 1 its syntax, 2 its
// description, 3 its example, 4 the other words people use for it. nullptr past
// the table.
HORALUX_EXPORT("horalux_fact_text") const char16_t* HoraluxFactText(uint32_t index, uint32_t which) {
    if (index >= FactCount) return nullptr;
    const Fact& fact = Facts[index];
    switch (which) {
        case 0: return FactGroupTitle(fact.group);
        case 1: return fact.syntax;
        case 2: return fact.description;
        case 3: return fact.example;
        case 4: return fact.keywords;
    }
    return nullptr;
}

HORALUX_EXPORT("horalux_fact_group") uint32_t HoraluxFactGroup(uint32_t index) {
    return index < FactCount ? uint32_t(Facts[index].group) : 0;
}

// 1 when fact `index` belongs to the faces' dialect alone, which the plug-in
// writes as plain characters; 0 otherwise.
HORALUX_EXPORT("horalux_fact_extended") uint32_t HoraluxFactExtended(uint32_t index) {
    return index < FactCount && Facts[index].dialect == Dialect::Extended ? 1 : 0;
}
