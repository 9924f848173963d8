// reference_tables --check|--write REFERENCE: keeps the tables of the reference
// written from the table of facts. Each table stands between the lines
//   <!-- facts: NAME -->   and   <!-- end of facts -->
// and is made anew from the facts of its group, with the padding and Roman
// columns of the numeric conversions read from the engine's own table, and the
// result of every example worked out by the engine. --write puts the tables in
// place; --check exits 1 when the file differs from what --write would make.
//
// The examples are written on the deterministic test platform, in English (United
// States), for the UTC value 2024-03-05T13:05:09.250Z with the UTC zone called
// "Coordinated Universal Time", and with a '%' from an escape doubled, as the
// plug-in writes them.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "format/engine.h"
#include "format/facts.h"
#include "format/numeric.h"
#include "horalux/types.h"
#include "horalux/utf8.h"
#include "platform/test_platform.h"

namespace {

using horalux::Fact;
using horalux::FactGroup;

std::string Utf8(const std::u16string& text) {
    std::string bytes;
    for (const char16_t* p = text.c_str(); p < text.c_str() + text.size();) {
        char encoded[4];
        bytes.append(encoded, size_t(horalux::EncodeUtf8(horalux::NextCodePoint(p), encoded)));
    }
    return bytes;
}

// A table cell: a '|' would end it.
std::string Cell(const std::string& text) {
    std::string cell;
    for (char c : text) {
        if (c == '|') cell += '\\';
        cell += c;
    }
    return cell;
}

// A code span; one that holds a backquote is fenced by two, with a space inside.
std::string Code(const std::u16string& text) {
    const std::string inner = Cell(Utf8(text));
    return inner.find('`') == std::string::npos ? "`" + inner + "`" : "`` " + inner + " ``";
}

// A result as a code span: control characters as their pictures (U+2400 and on),
// and a space at either end as U+2423, where a code span would lose it.
std::string Shown(const std::u16string& result) {
    std::u16string shown;
    for (size_t i = 0; i < result.size(); ++i) {
        const char16_t c = result[i];
        if (c < 0x20) {
            shown += char16_t(0x2400 + c);
        } else if (c == 0x7F) {
            shown += char16_t(0x2421);
        } else if (c == u' ' && (result.find_first_not_of(u' ') > i || result.find_last_not_of(u' ') < i)) {
            shown += char16_t(0x2423);
        } else {
            shown += c;
        }
    }
    return Code(shown);
}

// The conversions of the other faces are written as they write them: the same
// moment, to the nanosecond.
std::u16string Example(const Fact& fact) {
    static const horalux::DateTimeValue moment{2024, 3, 2, 5, 13, 5, 9, 250};
    constexpr uint32_t Nanosecond = 250123456;
    char16_t result[horalux::ResultCapacity];
    if (fact.dialect == horalux::Dialect::Plugin) {
        horalux::FormatDateTime(result, fact.example, moment, 1, horalux::EscapedPercent::Twice);
    } else {
        horalux::FormatDateTime(result, fact.example, moment, Nanosecond, 1,
                                horalux::WritingRules{horalux::EscapedPercent::Once, nullptr, nullptr,
                                                      horalux::Dialect::Extended});
    }
    return result;
}

std::string ExampleCell(const Fact& fact) {
    const std::u16string example = fact.example;
    // The example of a conversion is the conversion itself: its result is enough.
    if (example == fact.syntax) return Shown(Example(fact));
    return Code(example) + " → " + Shown(Example(fact));
}

std::string Padding(horalux::NumberPattern pattern) {
    switch (pattern.width) {
        case 0: return "none";
        case 2: return pattern.pad == u'0' ? "02" : "_2";
        case 3: return "3 digits";
        case 4: return "4 digits";
        default: return "?";
    }
}

// The columns of a numeric conversion that say how its number is written.
std::string NumberColumns(const Fact& fact) {
    const horalux::NumericConversion* numeric = horalux::FindNumericConversion(fact.syntax[1]);
    // %s, a signed 64-bit number, is written by a conversion of its own.
    if (numeric == nullptr) return "none, signed | the same | no";
    const bool same = numeric->alternatePattern.width == numeric->pattern.width &&
                      numeric->alternatePattern.pad == numeric->pattern.pad;
    const std::string alternate = same ? "the same" : numeric->alternatePattern.width == 0 ? "no padding"
                                                                                           : Padding(numeric->alternatePattern);
    std::string roman;
    switch (numeric->roman) {
        case horalux::RomanRule::None: roman = "no"; break;
        case horalux::RomanRule::Number: roman = "yes"; break;
        case horalux::RomanRule::Hour24: roman = "yes; XXIV at midnight"; break;
        case horalux::RomanRule::Hundredfold: roman = "yes; with `#` times 100"; break;
    }
    return Padding(numeric->pattern) + " | " + alternate + " | " + roman;
}

struct Table {
    const char* name;
    FactGroup group;
    const char* heading;
    horalux::Dialect dialect = horalux::Dialect::Plugin;
};

// The tables of the plug-in's language hold every face's facts; the last one
// those that the other faces add, of every group.
constexpr Table Tables[] = {
    {"numbers", FactGroup::Number, "| Conversion | Writes | Padding | With `#` | Roman | Example |\n|---|---|---|---|---|---|\n"},
    {"composites", FactGroup::Composite, "| Conversion | Writes | Example |\n|---|---|---|\n"},
    {"names", FactGroup::Name, "| Conversion | Writes | Example |\n|---|---|---|\n"},
    {"zone", FactGroup::Zone, "| Conversion | Writes | Example |\n|---|---|---|\n"},
    {"characters", FactGroup::Engine, "| Conversion | Writes | Example |\n|---|---|---|\n"},
    {"flags", FactGroup::Flag, "| Flag | Effect | Example |\n|---|---|---|\n"},
    {"escapes", FactGroup::Escape, "| Sequence | Writes | Example |\n|---|---|---|\n"},
    {"clause", FactGroup::Clause, "| Part | Effect | Example |\n|---|---|---|\n"},
    {"faces", FactGroup::Number, "| Conversion | Writes | Example |\n|---|---|---|\n", horalux::Dialect::Extended},
};

std::string MakeTable(const Table& table) {
    std::string text = table.heading;
    for (size_t i = 0; i < horalux::FactCount; ++i) {
        const Fact& fact = horalux::Facts[i];
        const bool extended = table.dialect == horalux::Dialect::Extended;
        if (fact.dialect != table.dialect || (!extended && fact.group != table.group)) continue;
        text += "| " + Code(fact.syntax) + " | " + Cell(Utf8(fact.description)) + " | ";
        if (table.group == FactGroup::Number && !extended) text += NumberColumns(fact) + " | ";
        text += ExampleCell(fact) + " |\n";
    }
    return text;
}

const std::string Begin = "<!-- facts: ";
const std::string End = "<!-- end of facts -->";

// The reference with every table made anew; false with a message when a marker
// is missing, unknown or unclosed.
bool Rewrite(const std::string& reference, std::string& rewritten) {
    std::istringstream in(reference);
    std::string line;
    int written = 0;
    while (std::getline(in, line)) {
        rewritten += line + "\n";
        if (line.compare(0, Begin.size(), Begin) != 0) continue;
        const std::string name = line.substr(Begin.size(), line.find(" -->") - Begin.size());
        const Table* table = nullptr;
        for (const Table& t : Tables) {
            if (name == t.name) table = &t;
        }
        if (table == nullptr) {
            std::cerr << "reference_tables: no table is called \"" << name << "\"\n";
            return false;
        }
        while (std::getline(in, line) && line != End) {
        }
        if (line != End) {
            std::cerr << "reference_tables: the table \"" << name << "\" has no end marker\n";
            return false;
        }
        rewritten += MakeTable(*table) + End + "\n";
        ++written;
    }
    if (written != int(sizeof Tables / sizeof Tables[0])) {
        std::cerr << "reference_tables: " << written << " tables marked, " << sizeof Tables / sizeof Tables[0]
                  << " expected\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 3 ? argv[1] : "";
    if (mode != "--check" && mode != "--write") {
        std::cerr << "usage: reference_tables --check|--write REFERENCE\n";
        return 2;
    }
    horalux::platform::TestPlatform platform = horalux::platform::DefaultTestPlatform();
    horalux::platform::SetTestUtcValue(platform, u"Coordinated Universal Time");
    horalux::platform::InstallTestPlatform(&platform);

    std::ifstream in(argv[2], std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    std::string rewritten;
    if (!in || !Rewrite(content.str(), rewritten)) return 2;
    if (mode == "--write") {
        std::ofstream(argv[2], std::ios::binary) << rewritten;
        return 0;
    }
    if (rewritten != content.str()) {
        std::cerr << argv[2] << ": the tables differ from the table of facts; run reference_tables --write " << argv[2]
                  << "\n";
        return 1;
    }
    return 0;
}
