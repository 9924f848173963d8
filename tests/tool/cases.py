"""The cases of the command-line tool: arguments, standard input and environment,
and the standard output, standard error and exit status they must give. The same
table runs against the native `horalux` and against `horalux.exe` under Wine
(tests/tool/run_cases.py); the Windows tool ends its lines with CR LF, which the
runner checks and then reads as LF.

Text is str (UTF-8 on the way in and out) or bytes where the bytes matter. In
arguments and expected text, {file} stands for the path of the case's input file
as the tool is given it, and {folder} for the folder that holds it, where
`file_name` (bytes) puts the same input under a name of the case's own, and
`mtime` (nanoseconds since 1970) sets the last modification time of both.
`windows` holds what differs on Windows (the zone names and the system's own
error texts); `native_only` marks what Windows cannot be given (arguments that
are not UTF-8, a locale chosen by LC_TIME or LANG alone) or done to it
(/dev/full). `clear_env` runs a case with only the variables of its `env`, as
`env -i` does; `date` holds the arguments with which GNU date, in the same
environment, must write the same standard output (in `date_charset`).
"""

USAGE_HINT = "Try 'horalux --help' for more information.\n"

# The help, which Windows also gives for /?.
HELP_REGEX = r"Usage: horalux \[OPTION\]\.\.\. FORMAT\n(.*\n)*.*man horalux.*\n"

# 8191 units is the longest text a call takes.
LONGEST_LINE = "2024-03-05" + " " * 8181
TOO_LONG_LINE = "2024-03-05" + " " * 8182

# A Monday afternoon, read alike by horalux and GNU date.
DATE_TIME = "2024-02-05T13:00"

# An instant as horalux and GNU date write it, the zone's name after the bar.
INSTANT_FORMAT = "%F %T.%L %z %s"
DATE_INSTANT_FORMAT = "+%F %T.%3N %z %s"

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
    # -t gives the plug-in's message with the controls escaped and the caret by columns.
    dict(name="the echo of an argument text", args=["-t", "\u3000\t2024-03-05 junk,%F"], status=1,
         err="horalux: Syntax error (expected a comma)\n\n\u3000\\t2024-03-05 junk,%F\n" + " " * 15 + "^\n"),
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
         err="horalux: the options -d, -f, -r and -t are mutually exclusive\n" + USAGE_HINT),
    dict(name="a file's time and a date", args=["-r", "{file}", "-d", "*", "%F"], status=2,
         err="horalux: the options -d, -f, -r and -t are mutually exclusive\n" + USAGE_HINT),
    dict(name="an input format that cannot read, before any line is read",
         args=["-i", "%F", "--input-format=%F%", "-f", "-", "%F"], stdin=b"2024-03-05\n", status=2,
         err="horalux: The input format ends inside a conversion\n\n%F%\n  ^\n" + USAGE_HINT),
    # -i reads the date-times of -d and -f only: -t keeps the plug-in's text, -r and
    # now read none.
    *[dict(name="-i with " + name, args=["-i", "%F", *given], status=2,
           err="horalux: the option -i applies only to -d and -f\n" + USAGE_HINT)
      for name, given in [("no date-time", ["%F"]), ("-t", ["-t", "*,%F"]), ("-r", ["-r", "{file}", "%F"])]],
    # -u makes UTC the local zone, whatever TZ says, in every mode
    dict(name="-u with a date-time", env=dict(TZ="Europe/Paris"), args=["-u", "-d", "2024-07-01T12:00", "%F %T %z %Z %s"],
         out="2024-07-01 12:00:00 +0000 UTC 1719835200\n"),
    dict(name="-u with lines", env=dict(TZ="America/New_York"), args=["-u", "-f", "-", "%T %z"], stdin=b"2024-03-10T02:30\n",
         out="02:30:00 +0000\n"),
    dict(name="-u with an argument text", env=dict(TZ="Asia/Kolkata"), args=["-ut", "+0,%T %z %#Z"],
         out="00:00:00 +0000 Z\n"),
    # The zone in force at the date-time written, not the one in force now
    dict(name="summer in winter", env=dict(TZ="Europe/Paris"), args=["-d", "2024-07-01T12:00", "%s %z %Z"],
         out="1719828000 +0200 CEST\n",
         windows=dict(out="1719828000 +0200 Central Europe Daylight Time\n")),
    dict(name="winter in summer", env=dict(TZ="Europe/Paris"), args=["-d", "2024-01-15T12:00", "%s %z %Z"],
         out="1705316400 +0100 CET\n",
         windows=dict(out="1705316400 +0100 Central Europe Standard Time\n")),
    dict(name="a local time the clocks skip", env=dict(TZ="Europe/Paris"),
         args=["-f", "-", "%T %z"], stdin=b"2024-03-31T01:59:59\n2024-03-31T02:30\n2024-03-31T03:00\n",
         out="01:59:59 +0100\n03:00:00 +0200\n", status=1,
         err="horalux: (standard input):2: No such local time: 2024-03-31 02:30 (the clocks skip it)\n"),
    dict(name="a local time that comes twice, as mktime takes it", env=dict(TZ="Europe/Paris"),
         args=["-d", "2024-10-27T02:30", "%T %z %s"], out="02:30:00 +0100 1729992600\n"),
    dict(name="a UTC value keeps UTC", env=dict(TZ="Europe/Paris"), args=["-d", "2024-07-01T12:00Z", "%T %z %s"],
         out="12:00:00 +0000 1719835200\n"),
    # A zone whose instants count leap seconds (the zones of right/, where date
    # writes @1483228827 as 00:00:00 and the second before as 23:59:60) is
    # refused, however TZ names it, rather than written off by the leap seconds
    # so far; -u needs no zone.
    *[dict(name="a zone with leap seconds: TZ=" + zone, env=dict(TZ=zone), args=[*given, "%F %T"], status=1,
           err="horalux: the time zone has leap seconds, which are not supported\n", native_only=True)
      for zone, given in [("right/UTC", ["-d", "@1483228827"]), (":right/Europe/Paris", ["-d", "2024-03-05"]),
                          ("/usr/share/zoneinfo/right/UTC", []), ("right/UTC", ["-f", "-"])]],
    dict(name="a zone with leap seconds under -u", env=dict(TZ="right/UTC"), args=["-u", "-d", "@1483228827", "%F %T"],
         out="2017-01-01 00:00:27\n", native_only=True),
    # A result that does not fit is refused whole, never cut
    dict(name="a result longer than a call holds", args=["-d", "2024-03-05", "%Y" * 2048], status=1,
         err="horalux: the result is longer than 8191 UTF-16 units\n"),
    dict(name="the longest result", args=["-d", "2024-03-05", "%Y" * 2047 + "xxx"],
         out="2024" * 2047 + "xxx\n"),
    dict(name="a line whose result is too long", args=["-f", "-", "%Y" * 2048], stdin=b"2024-03-05\n",
         status=1, err="horalux: (standard input):1: the result is longer than 8191 UTF-16 units\n"),
    dict(name="help", args=["--help"], out_regex=r"Usage: horalux \[OPTION\]\.\.\. FORMAT\n(.*\n)*"
         r"  %d +day of the month, 01 to 31\n(.*\n)*.*man horalux.*\n"),
    dict(name="/? is the help on Windows", args=["/?"], out="/?\n", windows=dict(out_regex=HELP_REGEX)),
    dict(name="/? after -- is a format", args=["-d", "2024-03-05", "--", "/?"], out="/?\n"),
    dict(name="version", args=["--version"], out_regex=r"horalux 0\.90\.21\.1\nCopyright .*\n(.*\n)*"),

    # An instant, from -d @SECONDS or the time of a file, written in the local
    # zone as date writes it
    *[dict(name=" ".join(given) + " in " + zone, env=dict(TZ=zone), args=[*given, INSTANT_FORMAT + "|%Z"],
           mtime=mtime, out=out + "|" + name + "\n", date=[*given, DATE_INSTANT_FORMAT + "|%Z"],
           windows=dict(out=out + "|" + windows_name + "\n"))
      for zone, given, mtime, out, name, windows_name in [
          ("Europe/Paris", ("-d", "@1709643909"), None, "2024-03-05 14:05:09.000 +0100 1709643909",
           "CET", "Central Europe Standard Time"),
          # The first 02:30 of the hour that comes twice, which no local time names.
          ("Europe/Paris", ("-d", "@1729989000"), None, "2024-10-27 02:30:00.000 +0200 1729989000",
           "CEST", "Central Europe Daylight Time"),
          ("America/New_York", ("-d", "@-1.5"), None, "1969-12-31 18:59:58.500 -0500 -2",
           "EST", "Eastern Standard Time"),
          ("Asia/Kolkata", ("--date= @1709643909,1239 ",), None, "2024-03-05 18:35:09.123 +0530 1709643909",
           "IST", "India Standard Time"),
          ("Europe/Paris", ("-r", "{file}"), 1709643909_123456789, "2024-03-05 14:05:09.123 +0100 1709643909",
           "CET", "Central Europe Standard Time"),
          ("America/New_York", ("--reference={file}",), -1_500_000_000, "1969-12-31 18:59:58.500 -0500 -2",
           "EST", "Eastern Standard Time"),
          ("Asia/Kolkata", ("-u", "-r", "{file}"), 1719828000_999999999, "2024-07-01 10:00:00.999 +0000 1719828000",
           "UTC", "UTC"),
      ]],
    *[dict(name="seconds out of range: " + seconds, args=["-d", seconds, "%F"], status=1,
           err=f"horalux: Seconds since 1970 must be -11644473600 - 253402300799: {seconds[1:]}\n\n{seconds}\n ^\n")
      for seconds in ["@253402300800", "@-11644473601"]],
    dict(name="seconds whose local time is out of range", env=dict(TZ="America/New_York"),
         args=["-d", "@-11644473600", "%F"], status=1, err="horalux: Date out of range: the years are 1601 - 9999\n"),
    dict(name="seconds among the plug-in's date-times in lines", env=dict(TZ="Europe/Paris"),
         args=["-f", "-", "%F %T %z"],
         stdin=b"@0\n @1709643909 \n@1709643909x\n2024-03-05T13:05Z\n", status=1,
         out="1970-01-01 01:00:00 +0100\n2024-03-05 14:05:09 +0100\n2024-03-05 13:05:00 +0000\n",
         err="horalux: (standard input):3: Syntax error (expected the end of the date and time)\n\n"
             "@1709643909x\n           ^\n"),
    dict(name="the argument text of -t reads no seconds", args=["-t", "@0,%F"], status=1,
         err="horalux: Bad year\n\n@0,%F\n^\n"),
    dict(name="the time of a file that is not there", args=["-r", "{file}.missing", "%F"], status=1,
         err="horalux: {file}.missing: No such file or directory\n",
         windows=dict(err_regex=r"horalux: .*\.missing: .+\n")),

    # -i: the date-time of -d or of each line read with the input formats, in
    # turn; a moment in UTC is written in the local zone, as date writes a
    # date-time with an offset
    *[dict(name="-i " + " -i ".join(formats) + " reads " + text, env=dict(TZ="Europe/Paris"),
           args=[*(a for f in formats for a in ("-i", f)), "-d", text, "%F %T %z %s"], out=out,
           **(dict(date=["-d", text, "+%F %T %z %s"]) if by_date else {}))
      for formats, text, out, by_date in [
          (["%d/%m/%Y %H:%M"], "05/03/2024 13:05", "2024-03-05 13:05:00 +0100 1709640300\n", False),
          (["%F %T %z"], "2024-07-01 12:00:00 +0000", "2024-07-01 14:00:00 +0200 1719835200\n", True),
          (["%F", "@%s"], "@1709643909", "2024-03-05 14:05:09 +0100 1709643909\n", True),
      ]],
    dict(name="lines read with the first input format that reads them",
         args=["-i", "%F %T", "-i", "%d.%m.%Y", "-f", "{file}", "%F %T"],
         file=b"2024-03-05 13:05:09\n05.03.2024\n2024-03-05 13:05\n2024-03-06 00:00:00\n", status=1,
         out="2024-03-05 13:05:09\n2024-03-05 00:00:00\n2024-03-06 00:00:00\n",
         err='horalux: {file}:3: Expected ":"\n\n2024-03-05 13:05\n                ^\n'),

    # The zone and the locale of the environment
    dict(name="a half-hour zone", env=dict(TZ="Asia/Kolkata"), args=["-d", "1970-01-01T05:30", "%z %#Z %s"],
         out="+0530 - 0\n"),
    dict(name="French names", env=dict(LC_ALL="fr_FR.UTF-8"), args=["-d", "2024-02-05", "%A %d %B|%EA|%!B"],
         out="lundi 05 février|Monday|FéVRIER\n"),

    # The locale of names as the C library chooses one category's, whatever LC_CTYPE
    # is: LC_ALL, else LC_TIME, else LANG. Its texts are read in its own character
    # set and written as UTF-8, and its native digits are its own. GNU date in the
    # same environment writes the same names and pictures (its %p is empty where the
    # locale's designators are, and the tool's is AM or PM, as on Windows).
    *[dict(name="names with " + ("only " + " ".join(f"{k}={v}" for k, v in variables.items()) if variables
                                 else "no locale variable"),
           clear_env=True, env=variables, args=["-d", DATE_TIME, formats],
           out=out, date=["-d", DATE_TIME, "+" + formats], date_charset=charset, native_only=True)
      for variables, formats, out, charset in [
          (dict(LC_TIME="fr_FR.UTF-8"), "%A %B %a %b|%x", "lundi février lun. févr.|05/02/2024\n", "utf-8"),
          (dict(LC_TIME="fr_FR.ISO-8859-1"), "%A %B %a %b|%x", "lundi février lun. févr.|05/02/2024\n", "latin-1"),
          (dict(LC_TIME="ja_JP.UTF-8"), "%A %B %a %b %p|%x", "月曜日 2月 月  2月 午後|2024年02月05日\n", "utf-8"),
          (dict(LC_TIME="ja_JP.EUC-JP"), "%A %B %a %b %p|%x", "月曜日 2月 月  2月 午後|2024年02月05日\n", "euc-jp"),
          (dict(LC_TIME="hi_IN.UTF-8"), "%A %B %a %b %p|%x", "सोमवार फ़रवरी सोम फ़र॰ अपराह्न|5/2/24\n", "utf-8"),
          (dict(LANG="fr_FR.UTF-8"), "%A %B|%x", "lundi février|05/02/2024\n", "utf-8"),
          (dict(LANG="fr_FR.UTF-8", LC_TIME="C"), "%A %B %p|%x", "Monday February PM|02/05/24\n", "utf-8"),
          (dict(LC_TIME="fr_FR.UTF-8", LC_ALL="C"), "%A %B %p|%x", "Monday February PM|02/05/24\n", "utf-8"),
          (dict(LC_ALL="", LC_TIME="fr_FR.ISO-8859-1"), "%A %B|%x", "lundi février|05/02/2024\n", "latin-1"),
          (dict(LC_CTYPE="fr_FR.UTF-8"), "%A %B %p|%x", "Monday February PM|02/05/24\n", "utf-8"),
          (dict(LC_TIME="xx_YY.UTF-8"), "%A %B %p|%x", "Monday February PM|02/05/24\n", "utf-8"),
          (dict(), "%A %B %p|%x", "Monday February PM|02/05/24\n", "utf-8"),
      ]],
    dict(name="native digits of the locale that LC_TIME names", clear_env=True, env=dict(LC_TIME="hi_IN.UTF-8"),
         args=["-d", DATE_TIME, "%~d.%~m.%~Y"], out="०५.०२.२०२४\n", native_only=True),
    dict(name="native digits not of LC_CTYPE", clear_env=True, env=dict(LC_CTYPE="hi_IN.UTF-8", LC_TIME="C"),
         args=["-d", DATE_TIME, "%~d.%~m.%~Y"], out="05.02.2024\n", native_only=True),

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
    dict(name="the time of a file whose name is not UTF-8", args=["-r", b"{folder}/dates\xff.txt", "%F %T.%L"],
         file_name=b"dates\xff.txt", mtime=1709643909_123456789, out="2024-03-05 13:05:09.123\n", native_only=True),
    dict(name="the time of a missing file whose name would drive the terminal",
         args=["-r", b"{file}\x1b[2J\xc3", "%F"], status=1,
         err="horalux: {file}\\x1B[2J\\xC3: No such file or directory\n", native_only=True),
    dict(name="an input format that is not UTF-8", args=[b"-i%F\xff", "-d", "2024-03-05", "%F"], status=1,
         err="horalux: invalid UTF-8 in the input format\n", native_only=True),
    dict(name="a full disk", args=["-d", "2024-03-05", "%F"], stdout="/dev/full", status=1,
         err="horalux: write error: No space left on device\n", native_only=True),
]
