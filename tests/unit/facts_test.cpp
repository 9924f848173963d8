// The table of facts against the engine: every conversion, modifier flag and
// single-letter escape the engine knows has its fact and every fact names one, and
// every example shows what it is there to show, so that the lists written from
// the table cannot promise what the engine does not do.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "format/engine.h"
#include "format/facts.h"
#include "horalux/text.h"
#include "horalux/types.h"
#include "tests/support/host_capture.h"
#include "tests/support/platform_fixture.h"

namespace {

using horalux::Fact;
using horalux::FactGroup;
using horalux::Facts;
using horalux::testsupport::Utf8;

using FactsTest = horalux::testsupport::PlatformTest;

const horalux::DateTimeValue Now{2024, 3, 2, 5, 13, 5, 9, 250};

std::u16string Format(const std::u16string& format) {
    char16_t result[horalux::ResultCapacity];
    horalux::FormatDateTime(result, format.c_str(), Now, 0, horalux::EscapedPercent::Once);
    return result;
}

std::u16string FormatExtended(const std::u16string& format) {
    char16_t result[horalux::ResultCapacity];
    horalux::FormatDateTime(result, format.c_str(), Now, 250123456, 0,
                            horalux::WritingRules{horalux::EscapedPercent::Once, nullptr, nullptr,
                                                  horalux::Dialect::Extended});
    return result;
}

// The syntax of every fact of the plug-in's language of the groups given.
std::set<std::u16string> Syntaxes(std::initializer_list<FactGroup> groups) {
    std::set<std::u16string> syntaxes;
    for (size_t i = 0; i < horalux::FactCount; ++i) {
        for (FactGroup group : groups) {
            if (Facts[i].group == group && Facts[i].dialect == horalux::Dialect::Plugin) {
                syntaxes.insert(Facts[i].syntax);
            }
        }
    }
    return syntaxes;
}

// A character after '%' has a conversion of its own when it does not come out as
// itself; the modifier flags are the characters after which a lone '%' writes
// nothing, as the specifier waits for its conversion character. %% writes itself
// and is listed, and %q stands for the characters that have no conversion.
TEST_F(FactsTest, EveryConversionAndFlagOfTheEngineHasItsFact) {
    const std::set<std::u16string> conversions =
        Syntaxes({FactGroup::Number, FactGroup::Composite, FactGroup::Name, FactGroup::Zone, FactGroup::Engine});
    const std::set<std::u16string> flags = Syntaxes({FactGroup::Flag});
    for (char16_t c = 0x21; c <= 0xFF; ++c) {
        if (c >= 0x7F && c <= 0xA0) continue;
        const std::u16string unit(1, c);
        SCOPED_TRACE(Utf8(unit));
        const std::u16string written = Format(u"%" + unit);
        const bool isFlag = written.empty();
        EXPECT_EQ(isFlag, flags.count(unit) == 1);
        const bool hasConversion = !isFlag && written != unit;
        const bool listed = conversions.count(u"%" + unit) == 1;
        if (c == u'%' || c == u'q') {
            EXPECT_TRUE(listed);
        } else {
            EXPECT_EQ(hasConversion, listed);
        }
    }
    EXPECT_EQ(Format(u"%q"), u"q");
    EXPECT_EQ(flags.size(), 8u);
}

// What the other faces add is theirs alone: @HORALUX writes its characters.
TEST_F(FactsTest, TheOtherFacesConversionsArePlainCharactersInThePlugIn) {
    const std::pair<const char16_t*, const char16_t*> rows[] = {
        {u"%f", u"f"}, {u"%#f", u"f"}, {u"%:z", u":z"}, {u"%!f", u"F"}};
    for (const auto& [format, plugIn] : rows) {
        SCOPED_TRACE(Utf8(format));
        EXPECT_EQ(Format(format), plugIn);
        EXPECT_NE(FormatExtended(format), plugIn);
    }
    size_t extended = 0;
    for (size_t i = 0; i < horalux::FactCount; ++i) extended += Facts[i].dialect == horalux::Dialect::Extended;
    EXPECT_EQ(extended, 4u);
}

// A backslash and a letter that does not come out as the letter is an escape of
// its own. The numeric escapes have facts that name their digits, and the
// backslash itself the fact of every character that stands for itself.
TEST_F(FactsTest, EverySingleLetterEscapeHasItsFact) {
    const std::set<std::u16string> escapes = Syntaxes({FactGroup::Escape});
    for (char16_t c = 0x21; c < 0x7F; ++c) {
        if (c == u'#' || c == u'x' || c == u'u' || c == u'U' || c == u'\\' || (c >= u'0' && c <= u'7')) continue;
        const std::u16string sequence = std::u16string(u"\\") + c;
        SCOPED_TRACE(Utf8(sequence));
        EXPECT_EQ(Format(sequence) != std::u16string(1, c), escapes.count(sequence) == 1);
    }
    for (const char16_t* numeric : {u"\\#N", u"\\ooo", u"\\xHHHH", u"\\uHHHH", u"\\UHHHHHHHH", u"\\\\"}) {
        EXPECT_EQ(escapes.count(numeric), 1u) << Utf8(numeric);
    }
}

// Every example is read as the language reads it: it never comes out as written,
// a clause example is a well-formed clause, and a flag's example uses its flag.
TEST_F(FactsTest, EveryExampleShowsItsFact) {
    std::set<std::u16string> syntaxes;
    for (size_t i = 0; i < horalux::FactCount; ++i) {
        const Fact& fact = Facts[i];
        SCOPED_TRACE(Utf8(fact.syntax));
        EXPECT_TRUE(syntaxes.insert(fact.syntax).second) << "listed twice";
        EXPECT_NE(fact.description[0], 0);
        const std::u16string example = fact.example;
        const std::u16string written = fact.dialect == horalux::Dialect::Plugin ? Format(example)
                                                                                : FormatExtended(example);
        if (fact.group != FactGroup::Flag) {
            EXPECT_NE(written, example);
        }
        switch (fact.group) {
            case FactGroup::Flag: EXPECT_EQ(example.substr(0, 2), u"%" + std::u16string(fact.syntax)); break;
            case FactGroup::Clause: EXPECT_EQ(written.find(u"{{"), std::u16string::npos); break;
            case FactGroup::Escape: EXPECT_EQ(example[0], u'\\'); break;
            default: EXPECT_EQ(example, fact.syntax); break;
        }
    }
}

}  // namespace
