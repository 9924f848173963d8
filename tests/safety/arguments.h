// Argument texts of @HORALUX that reach every part of a call: every conversion
// with and without its flags, escapes of every kind, padding clauses, each shape of
// date, and errors of the entry and of the parser, with and without a caret line.
// No row reads the clock, so every call of a row gives the same result.
#pragma once

#include <string>
#include <vector>

#include "horalux/types.h"

namespace horalux::safety {

inline const char16_t* const VariedArguments[] = {
    // Every conversion character, plain, with '#', and with the other flags.
    u"2024-03-05T13:05:09.250,%a %A %b %B %c %C %d %D %e %F %g %G %h %H %I %j %J %k %K %l %L %m %M %n %N %p "
    u"%P %Q %r %R %s %S %t %T %u %U %v %V %w %W %x %X %y %Y %z %Z %% %@ %\u00C6 %\u00E6 %\u00E7 %q %\U0001F600",
    u"2024-03-05T13:05:09.250,%#a %#A %#b %#B %#c %#C %#d %#D %#e %#F %#g %#G %#h %#H %#I %#j %#J %#k %#K %#l "
    u"%#L %#m %#M %#N %#p %#P %#Q %#r %#R %#s %#S %#T %#u %#U %#v %#V %#w %#W %#x %#X %#y %#Y %#z %#Z",
    u"2024-12-21 00:30:59Z,%Ea %EA %#Ea %EB %Eb %Ex %Oy %OY %#OC %ON %#ON %OH %Ok %?d %?j %O?m %#O?d %?s %~d "
    u"%~c %!A %^B %,Z %!,a %,!a %~!?#EOd %Z %#Z %z",
    u"1999-W52-7 23:59:59.999,%OY %#OY %O?G %?V %~J %s %!p %P %#c",
    // Escapes of every kind, a trailing backslash included.
    u"2024-W01-3,\\a\\b\\c\\e\\f\\k\\n\\p\\q\\r\\t\\v\\-\\\\\\%\\{\\#65\\#65535\\#0\\#x\\101\\777\\0\\x41"
    u"\\xD83D\\xDE00\\x\\u0041\\uD800\\U0001F600\\U00110000\\U\\\U0001F600\\",
    // Padding clauses: alignments, widths, maxima, numeric and literal fills, and
    // malformed clauses that stay as text.
    u"2024-060,%d{{5}}|%d{{+5}}|%d{{-5:*}}|%d{{~6:0x1F600}}|%A{{3.5}}|%B{{.2}}|%Y{{1023}}|%y{{1024}}|"
    u"%m{{5:128}}|%e{{5:\U0001F600}}|%j{{5: }}|%H{{5:ab}}|%q{{5}}|%%{{-3:0}}|%@{{~4:=}}|%Z{{.3}}",
    // The edges of the calendar and the other date shapes.
    u"1601-01-01,%J %s %G-W%V-%u %U %W %j",
    u"9999-12-31T23:59:59.999 UTC,%J %s %G-W%V-%u %U %W %j",
    u"2020-W53-5,%F %a",
    u"2024-366 12:00z,%F %T %Z %#Z",
    u"  2024-02-29  ;  %d;%m,%Y",
    // Errors of the entry.
    u"",
    u" \t ",
    u",%Y",
    u"2024-01-01 %Y",
    u"2024-01-01,",
    // Errors of the parser: with a caret line, without one, on two lines.
    u"today,%Y",
    u"4294967296-01-01,%Y",
    u"1600-12-31,%Y",
    u"2024-13-01,%Y",
    u"2024-02-30,%Y",
    u"2024-W54-1,%Y",
    u"2024-W01-8,%Y",
    u"9999-W52-6,%Y",
    u"2024-367,%Y",
    u"+3067671,%Y",
    u"+2147483648,%Y",
    u"2024-01-01T24:00,%Y",
    u"2024-01-01 12,%Y",
    u"2024-01-01 12:,%Y",
    u"2024-01-01 12:30:60,%Y",
};

// Argument texts of the longest kind, 8191 units: a result that fills the buffer,
// one that meets its end with a pair, and errors with the caret under the
// terminator.
inline std::vector<std::u16string> FullArguments() {
    constexpr size_t Full = ResultCapacity - 1;
    std::vector<std::u16string> texts;
    std::u16string fill = u"2024-03-05,";
    while (fill.size() + 12 <= Full) fill += u"%%{{1023:*}}";
    texts.push_back(fill + std::u16string(Full - fill.size(), u'x'));
    std::u16string pairs = u"2024-03-05,";
    while (pairs.size() + 18 <= Full) pairs += u"%%{{1023:0x1F600}}";
    texts.push_back(pairs + std::u16string(Full - pairs.size(), u'y'));
    texts.push_back(u"2024-03-05" + std::u16string(Full - 10, u' '));
    texts.push_back(u"2024-03-05" + std::u16string(Full - 13, u' ') + u"12:");
    return texts;
}

}  // namespace horalux::safety
