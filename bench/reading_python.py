"""The Python side of the reading benchmark: what someone would write with the
standard library to turn a log's times into other text, one line each.

usage: python3 reading_python.py INPUT_FORMAT FORMAT < IN > OUT

Reads each line of standard input with datetime.strptime and INPUT_FORMAT and
writes it through strftime and FORMAT, one result a line on standard output. A
time read with its offset is written in the local zone (astimezone(), which
follows TZ), as the tool writes it.
"""
import datetime
import sys


def main():
    input_format, fmt = sys.argv[1], sys.argv[2]
    parse = datetime.datetime.strptime
    sys.stdout.writelines(parse(line.rstrip("\n"), input_format).astimezone().strftime(fmt) + "\n"
                          for line in sys.stdin)


if __name__ == "__main__":
    main()
