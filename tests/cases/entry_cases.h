// Argument texts of @HORALUX and what the function entry makes of them: the result
// code, the buffer afterwards (the result, or the unchanged argument after an
// error) and the exact text on standard error outside a batch file. Text is UTF-8.
// Rows marked clockFree do not depend on the current date, so a run of the real
// plug-in in the stand-in host uses them too.
#pragma once

namespace horalux::testcases {

struct EntryCase {
    const char* argument;
    int result;
    const char* buffer;
    const char* standardError;
    bool clockFree;
};

inline constexpr EntryCase EntryCases[] = {
    {"", -1, "", "Horalux plugin: Missing date and time\r\n", true},
    {" \t ", -1, " \t ", "Horalux plugin: Missing date and time\r\n", true},
    {",%Y", -1, ",%Y", "Horalux plugin: Missing date and time\r\n", true},
    {" ;%Y", -1, " ;%Y", "Horalux plugin: Missing date and time\r\n", true},
    {"*", -1, "*", "Horalux plugin: Syntax error (expected a comma)\r\n\r\n*\r\n ^\r\n", true},
    {"*Z,%Y", -1, "*Z,%Y", "Horalux plugin: Syntax error (expected a comma)\r\n\r\n*Z,%Y\r\n ^\r\n", true},
    {"* 12:00,%Y", -1, "* 12:00,%Y",
     "Horalux plugin: Syntax error (expected a comma)\r\n\r\n* 12:00,%Y\r\n  ^\r\n", true},
    {"2023-10-16 12:30 %Y", -1, "2023-10-16 12:30 %Y",
     "Horalux plugin: Syntax error (expected a comma)\r\n\r\n2023-10-16 12:30 %Y\r\n                 ^\r\n", true},
    {"  2023-10-16 12:30 %Y", -1, "  2023-10-16 12:30 %Y",
     "Horalux plugin: Syntax error (expected a comma)\r\n\r\n  2023-10-16 12:30 %Y\r\n                   ^\r\n", true},
    {"2024-01-01Zulu,%Y", -1, "2024-01-01Zulu,%Y",
     "Horalux plugin: Syntax error (expected a comma)\r\n\r\n2024-01-01Zulu,%Y\r\n           ^\r\n", true},
    {"2024-01-01", -1, "2024-01-01",
     "Horalux plugin: Syntax error (expected a comma)\r\n\r\n2024-01-01\r\n          ^\r\n", true},
    {"*,", -1, "*,", "Horalux plugin: Missing format string\r\n", true},
    {"2024-01-01 ;", -1, "2024-01-01 ;", "Horalux plugin: Missing format string\r\n", true},
    {"2024-13-01,%Y", -1, "2024-13-01,%Y", "Horalux plugin: Month must be 1 - 12: 13\r\n", true},
    // The separator splits once; white space after it belongs to the format string.
    {"*, ", 0, " ", "", true},
    {"2024-02-29,%Y", 0, "2024", "", true},
    {"2024-02-29;%Y", 0, "2024", "", true},
    {"2024-02-29, %Y", 0, " 2024", "", true},
    {"  2024-02-29  ,  %d;%m,%Y", 0, "  29;02,2024", "", true},
    {"\u00a02024-02-29\u3000,%j", 0, "060", "", true},
    {"*,%Y", 0, "2024", "", false},
    {"*;%Y-%m-%d", 0, "2024-03-05", "", false},
    {"**,%H", 0, "18", "", false},
};

}  // namespace horalux::testcases
