// The facts of the format language that people read: every conversion, modifier
// flag, escape sequence and part of the padding clause, each with one line of
// description and a format string that shows it. The reference, the tool's --help
// and the playground's list are all written from this one table, so that they
// cannot drift apart; a unit test holds it to what the engine does.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/items.h"

namespace horalux {

enum class FactGroup : uint8_t {
    Number,     // conversions whose text is one number
    Composite,  // texts built from several numbers
    Name,       // names and the locale's pictures
    Zone,       // the time zone
    Engine,     // the engine's own conversions
    Flag,       // modifier flags
    Escape,     // escape sequences
    Clause,     // parts of the padding clause
};

struct Fact {
    FactGroup group;
    const char16_t* syntax;       // as it is written: "%d", "#", "\n", "{{-N}}"
    const char16_t* description;  // one line, plain text
    const char16_t* example;      // a format string that shows it
    // Plugin: the language of every face; Extended: what the faces other than
    // the plug-in add, which @HORALUX writes as plain characters.
    Dialect dialect = Dialect::Plugin;
    // Other words people look for it by, which the description does not use;
    // nullptr for none. The lists that filter match them; none shows them.
    const char16_t* keywords = nullptr;
};

extern const Fact Facts[];
extern const size_t FactCount;

// The heading of a group, as the lists written from the table show it.
const char16_t* FactGroupTitle(FactGroup group);

}  // namespace horalux
