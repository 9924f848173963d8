"""The cases of the command-line tool: arguments, standard input and environment,
and the standard output, standard error and exit status they must give. The same
table runs against the native `horalux` and against `horalux.exe` under Wine
(tests/tool/run_cases.py); the Windows tool ends its lines with CR LF, which the
runner checks and then reads as LF.

Text is str (UTF-8 on the way in and out) or bytes where the bytes matter. In
arguments and expected text, {file} stands for the path of the case's input file
as the tool is given it, and {folder} for the folder that holds it, where
`file_name` (bytes) puts the same input under a name of the case's own.
`windows` holds what differs on Windows (the zone names and the system's own
error texts); `native_only` marks what Windows cannot be given (arguments that
are not UTF-8) or done to it (/dev/full).
"""

USAGE_HINT = "Try 'horalux --help' for more information.\n"

# The help, which Windows also gives for /?.
HELP_REGEX = r"Usage: horalux \[OPTION\]\.\.\. FORMAT\n(.*\n)*.*man horalux.*\n"

# 8191 units is the longest text a call takes.
LONGEST_LINE = "2024-03-05" + " " * 8181
TOO_LONG_LINE = "2024-03-05" + " " * 8182

CASES = [
    # Each invocation form
    dict(name="now", args=["%Y-%m-%d"], out_regex=r"\d{4}-\d\d-\d\d\n"),
    dict(name="now in UTC", args=["-u", "%z %#Z"], out="+0000 Z\n"),
    dict(name="now in UTC, long option", args=["--utc", "%z"], out="+0000\n"),
    dict(name="now in UTC, its other name", args=["--universal", "%z"], out="+0000\n"),
    dict(name="a calendar date", args=["-d", "2024-03-05T13:05:09.250", "%A %F %T.%L %j"],
         out="Tuesday 2024-03-05 13:05:09.250 065\n"),
    dict(name="a week date marked UTC", args=["-d", "2024-W10-2T13:05Z", "%F %T %z %Z"],
         out="2024-03-05 13:05:00 +0000 UTC\n",
         windows=dict(out="2024-03-05 13:05:00 +0000 Coordinated Universal Time\n")),
    dict(name="an ordinal date", args=["--date=2024-065", "%F"], out="2024-03-05\n"),
    dict(name="a day offset", args=["-d", "+0", "%H:%M:%S"], out="00:00:00\n"),
    dict(name="a negative offset", args=["-d", "-7", "%T"], out="00:00:00\n"),
    dict(name="the stars", args=["-d", "**", "%z"], out="+0000\n"),
    dict(name="a date joined to its option", args=["-d2024-03-05", "%a"], out="Tue\n"),
    dict(name="a long option by its beginning", args=["--da", "2024-03-05", "%b"], out="Mar\n"),
    dict(name="options after the format", args=["%F", "-d", "2024-03-05"], out="2024-03-05\n"),
    dict(name="-- before a format that begins with -", args=["-d", "2024-03-05", "--", "-%d-"], out="-05-\n"),
    dict(name="an empty format", args=["-d", "2024-03-05", ""], out="\n"),
    dict(name="the plug-in's argument text", args=["-t", "2024-W01-3T14:05Z,%A %d %B"],
         out="Wednesday 03 January\n"),
    dict(name="the argument text with a semicolon", args=["--text=2024-03-05 ; %d;%m"], out=" 05;03\n"),

    # A + before the format, as date takes it
    dict(name="a plus before the format", args=["-d", "2024-12-13", "+%F"], out="2024-12-13\n"),
    dict(name="a format that begins with a plus sign", args=["-d", "2024-12-13", "\\+%F"], out="+2024-12-13\n"),
    dict(name="only the first plus is dropped", args=["-d", "2024-12-13", "++%d"], out="+13\n"),
    dict(name="a plus alone", args=["-d", "2024-12-13", "+"], out="\n"),
    dict(name="a plus before the longest format", args=["-d", "2024-03-05", "+%d" + "x" * 8189],
         out="05" + "x" * 8189 + "\n"),

    # '%' is written once, whichever way it comes
    dict(name="an escaped percent sign", args=["-d", "2024-03-05", "100\\p"], out="100%\n"),
    dict(name="percent signs in an argument text", args=["-t", "2024-03-05,\\p|\\%|%%"], out="%|%|%\n"),
    dict(name="characters beyond the BMP", args=["-d", "2024-03-05", "\\U1F600 %d{{-4:😀}}|"],
         out="😀 05😀|\n"),

    # The plug-in's messages behind "horalux: ", with the caret
    dict(name="a value out of range", args=["-d", "2024-13-01", "%F"], status=1,
         err="horalux: Month must be 1 - 12: 13\n"),
    dict(name="a caret under the fault", args=["-d", "2024-01-01 12", "%F"], status=1,
         err="horalux: Syntax error (expected a colon)\n\n2024-01-01 12\n             ^\n"),
    dict(name="text after the date-time", args=["-d", "2024-01-01 junk", "%F"], status=1,
         err="horalux: Syntax error (expected the end of the date and time)\n\n2024-01-01 junk\n           ^\n"),
    dict(name="an empty date-time", args=["-d", "", "%F"], status=1, err="horalux: Missing date and time\n"),
    dict(name="a two-line message", args=["-d", "9999-W52-6", "%F"], status=1,
         err="horalux: Date out of range: 9999-W52-6 \n   (Calendar year would be 10000)\n"),
    dict(name="no comma in an argument text", args=["-t", "2023-10-16 12:30 %Y"], status=1,
         err="horalux: Syntax error (expected a comma)\n\n2023-10-16 12:30 %Y\n                 ^\n"),
    dict(name="no format in an argument text", args=["-t", "*,"], status=1, err="horalux: Missing format string\n"),

    # Outside text in messages: escaped, and the caret under its character as shown
    dict(name="lines that would drive the terminal", args=["-f", "-", "%F"],
         stdin=b"\x1b]0;pwned\x07\x1b[2J\n2024-03-05\xc2\x9b2J\n"
               b"2024-03-05 \xe2\x80\xae50-30-4202\n2024-03-05\x7f\x08\n",
         status=1,
         err="horalux: (standard input):1: Bad year\n\n\\x1B]0;pwned\\x07\\x1B[2J\n^\n"
             "horalux: (standard input):2: Syntax error (expected the end of the date and time)\n\n"
             "2024-03-05\\u009B2J\n          ^\n"
             "horalux: (standard input):3: Syntax error (expected the end of the date and time)\n\n"
             "2024-03-05 \\u202E50-30-4202\n           ^\n"
             "horalux: (standard input):4: Syntax error (expected the end of the date and time)\n\n"
             "2024-03-05\\x7F\\x08\n          ^\n"),
    dict(name="the caret after wide and escaped white space", args=["-d", "\u3000\t\v\f2024-03-05\u2002 x", "%F"],
         status=1,
         err="horalux: Syntax error (expected the end of the date and time)\n\n"
             "\u3000\\t\\x0B\\x0C2024-03-05\u2002 x\n" + " " * 24 + "^\n"),
    dict(name="the caret in a line of a file", args=["-f", "{file}", "%F"],
         file="\u3000\t2024-03-05\u3000\u2002 junk\r\n".encode(), status=1,
         err="horalux: {file}:1: Syntax error (expected the end of the date and time)\n\n"
             "\u3000\\t2024-03-05\u3000\u2002 junk\n" + " " * 18 + "^\n"),
    # -t gives the plug-in's message, caret included, with the controls escaped.
    dict(name="the echo of an argument text", args=["-t", "\u3000\t2024-03-05 junk,%F"], status=1,
         err="horalux: Syntax error (expected a comma)\n\n\u3000\\t2024-03-05 junk,%F\n" + " " * 14 + "^\n"),
    dict(name="an operand that would drive the terminal", args=["%F", "\x1b[2J\u202e"], status=2,
         err="horalux: extra operand '\\x1B[2J\\u202E'\n" + USAGE_HINT),
    dict(name="an unknown option that would drive the terminal", args=["-\x1b", "%F"], status=2,
         err="horalux: invalid option -- '\\x1B'\n" + USAGE_HINT),
    dict(name="a file name that would drive the terminal", args=["-f", "{file}\x1b]0;x\x07", "%F"], status=1,
         err="horalux: {file}\\x1B]0;x\\x07: No such file or directory\n",
         windows=dict(err_regex=r"horalux: .*input\.txt\\x1B\]0;x\\x07: .+\n")),

    # -f: byte-order marks
    dict(name="a UTF-8 file with a byte-order mark", args=["-f", "{file}", "%F"],
         file=b"\xef\xbb\xbf2024-03-05\r\n2024-03-06\r\n", out="2024-03-05\n2024-03-06\n"),
    dict(name="a byte-order mark on standard input", args=["-f", "-", "%F"], stdin=b"\xef\xbb\xbf2024-03-05\n",
         out="2024-03-05\n"),
    dict(name="a UTF-16 file, little-endian", args=["-f", "{file}", "%F"],
         file="\ufeff2024-03-05\r\n2024-03-06 \U0001F600\r\n2024-03-07".encode("utf-16-le"),
         out="2024-03-05\n2024-03-07\n", status=1,
         err="horalux: {file}:2: Syntax error (expected the end of the date and time)\n\n"
             "2024-03-06 \U0001F600\n           ^\n"),
    dict(name="a UTF-16 file, big-endian", args=["-f", "{file}", "%F"],
         file="\ufeff2024-03-05\n2024-03-06 \U0001F600\n".encode("utf-16-be"),
         out="2024-03-05\n", status=1,
         err="horalux: {file}:2: Syntax error (expected the end of the date and time)\n\n"
             "2024-03-06 \U0001F600\n           ^\n"),
    dict(name="UTF-16 that is not valid", args=["-f", "{file}", "%F"],
         file="\ufeff2024-03-05\n".encode("utf-16-le") + b"\x3d\xd8\n\x00" + "2024-03-06\n".encode("utf-16-le") + b"2",
         out="2024-03-05\n2024-03-06\n", status=1,
         err="horalux: {file}:2: invalid UTF-16\nhoralux: {file}:4: invalid UTF-16\n"),

    # -f: good and bad lines, each bad one reported with its number
    dict(name="lines of standard input", args=["-f", "-", "%F %H"],
         stdin=b"2024-03-05\n2024-13-01\n\n2024-02-29T12:00\r\n9999-W52-6\n2024-W01-1 08:00",
         out="2024-03-05 00\n2024-02-29 12\n2024-01-01 08\n", status=1,
         err="horalux: (standard input):2: Month must be 1 - 12: 13\n"
             "horalux: (standard input):3: Missing date and time\n"
             "horalux: (standard input):5: Date out of range: 9999-W52-6 \n   (Calendar year would be 10000)\n"),
    dict(name="lines of a file, all good", args=["--file={file}", "%j"], file=b"2024-01-01\n2024-12-31\n",
         out="001\n366\n"),
    dict(name="a bad line of a file shows its caret", args=["-f", "{file}", "%F"], file=b"2024-03-05\n2024-03-05 1\n",
         out="2024-03-05\n", status=1,
         err="horalux: {file}:2: Syntax error (expected a colon)\n\n2024-03-05 1\n            ^\n"),
    dict(name="invalid UTF-8 and a NUL in lines", args=["-f", "-", "%d"],
         stdin=b"2024-03-05\n\xff2024-03-06\n2024-03-07\x00\n2024-03-\xe2\x82\n2024-03-08\n",
         out="05\n08\n", status=1,
         err="horalux: (standard input):2: invalid UTF-8\n"
             "horalux: (standard input):3: a NUL character in the line\n"
             "horalux: (standard input):4: invalid UTF-8\n"),
    dict(name="the longest line and one too long", args=["-f", "-", "%d"],
         stdin=(LONGEST_LINE + "\n" + TOO_LONG_LINE + "\n" + "x" * 100000 + "\n2024-03-06").encode(),
         out="05\n06\n", status=1,
         err="horalux: (standard input):2: the line is longer than 8191 UTF-16 units\n"
             "horalux: (standard input):3: the line is longer than 8191 UTF-16 units\n"),
    dict(name="a file that is not there", args=["-f", "{file}.missing", "%F"], status=1,
         err="horalux: {file}.missing: No such file or directory\n",
         windows=dict(err_regex=r"horalux: .*\.missing: .+\n")),
    dict(name="a format that is too long", args=["-d", "2024-03-05", "x" * 8192], status=1,
         err="horalux: FORMAT is longer than 8191 UTF-16 units\n"),
    dict(name="the longest format", args=["-d", "2024-03-05", "%d" + "x" * 8189], out="05" + "x" * 8189 + "\n"),

    # Usage errors
    dict(name="no format", args=[], status=2, err="horalux: missing FORMAT\n" + USAGE_HINT),
    dict(name="two formats", args=["%F", "%T"], status=2, err="horalux: extra operand '%T'\n" + USAGE_HINT),
    dict(name="an operand after -t", args=["-t", "*,%F", "%T"], status=2,
         err="horalux: extra operand '%T'\n" + USAGE_HINT),
    dict(name="an unknown short option", args=["-x", "%F"], status=2,
         err="horalux: invalid option -- 'x'\n" + USAGE_HINT),
    dict(name="an unknown long option", args=["--frobnicate", "%F"], status=2,
         err="horalux: unrecognized option '--frobnicate'\n" + USAGE_HINT),
    dict(name="an option without its value", args=["%F", "-d"], status=2,
         err="horalux: option requires an argument -- 'd'\n" + USAGE_HINT),
    dict(name="a value for an option that takes none", args=["--utc=yes", "%F"], status=2,
         err="horalux: option '--utc' doesn't allow an argument\n" + USAGE_HINT),
    dict(name="two date options", args=["-d", "*", "-f", "-", "%F"], status=2,
         err="horalux: the options -d, -f and -t are mutually exclusive\n" + USAGE_HINT),
    dict(name="-u with a date-time", args=["-u", "-d", "2024-03-05", "%F"], status=2,
         err="horalux: -u names the current time; mark a date-time given with -d, -f or -t as UTC with Z\n"
             + USAGE_HINT),
    dict(name="help", args=["--help"], out_regex=r"Usage: horalux \[OPTION\]\.\.\. FORMAT\n(.*\n)*"
         r"  %d +day of the month, 01 to 31\n(.*\n)*.*man horalux.*\n"),
    dict(name="/? is the help on Windows", args=["/?"], out="/?\n", windows=dict(out_regex=HELP_REGEX)),
    dict(name="/? after -- is a format", args=["-d", "2024-03-05", "--", "/?"], out="/?\n"),
    dict(name="version", args=["--version"], out_regex=r"horalux 0\.90\.21\.1\nCopyright .*\n(.*\n)*"),

    # The zone and the locale of the environment
    dict(name="a half-hour zone", env=dict(TZ="Asia/Kolkata"), args=["-d", "1970-01-01T05:30", "%z %#Z %s"],
         out="+0530 - 0\n"),
    dict(name="French names", env=dict(LC_ALL="fr_FR.UTF-8"), args=["-d", "2024-02-05", "%A %d %B|%EA|%!B"],
         out="lundi 05 février|Monday|FéVRIER\n"),

    # What only Linux can be given or done to
    dict(name="a format that is not UTF-8", args=[b"%F\xff"], status=1, err="horalux: invalid UTF-8 in FORMAT\n",
         native_only=True),
    dict(name="a date-time that is not UTF-8", args=["-d", b"2024-03-05\xc0\x80", "%F"], status=1,
         err="horalux: invalid UTF-8 in the date-time\n", native_only=True),
    dict(name="a date-time joined to its long option that is not UTF-8", args=[b"--date=2024-03-05\xff", "%F"],
         status=1, err="horalux: invalid UTF-8 in the date-time\n", native_only=True),
    dict(name="a date-time joined to its short option that is not UTF-8", args=[b"-d\xff", "%F"], status=1,
         err="horalux: invalid UTF-8 in the date-time\n", native_only=True),
    dict(name="an argument text joined to its option that is not UTF-8", args=[b"-t*,%F\xff"], status=1,
         err="horalux: invalid UTF-8 in the argument text\n", native_only=True),
    dict(name="an unknown option that is not UTF-8", args=[b"-\xff", "%F"], status=2,
         err="horalux: invalid option -- '\\xFF'\n" + USAGE_HINT, native_only=True),
    dict(name="a file name that is not UTF-8", args=["-f", b"{folder}/dates\xff.txt", "%F"],
         file_name=b"dates\xff.txt", file=b"2024-03-05\n2024-13-01\n", out="2024-03-05\n", status=1,
         err="horalux: {folder}/dates\\xFF.txt:2: Month must be 1 - 12: 13\n", native_only=True),
    dict(name="a missing file whose name is not UTF-8", args=["--file", b"{file}\xc3", "%F"], status=1,
         err="horalux: {file}\\xC3: No such file or directory\n", native_only=True),
    dict(name="a full disk", args=["-d", "2024-03-05", "%F"], stdout="/dev/full", status=1,
         err="horalux: write error: No space left on device\n", native_only=True),
]
