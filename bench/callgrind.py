#!/usr/bin/env python3
"""Instructions per call from the dumps of `horalux_bench --count=N` under callgrind.

Each case of the benchmark program is one dump, named by the client request after
the case. Per case this sums, from the call graph in the dump:

  instructions  the inclusive cost of every call made by the benchmark's Invoke(),
                which makes exactly one measured call per iteration;
  platform      the inclusive cost of the calls into the platform services
                (horalux::platform::...) from code outside them: the reads of the
                zone, the registry value and the locale that the engine asks for.

Both are divided by N. Writes JSON on standard output:
  {"count": N, "cases": {"engine/test/short": {"instructions": ..., "platform": ...}}}

usage: callgrind.py COUNT DUMP...
"""
import json
import re
import sys

NAMED = re.compile(r"^\((\d+)\)(?: (.*))?$")


def parse(path):
    """Returns (case name, instructions, platform) of one dump."""
    names = {}  # compressed function names: id -> name

    def resolve(text):
        m = NAMED.match(text)
        if not m:
            return text
        if m.group(2) is not None:
            names[m.group(1)] = m.group(2)
        return names.get(m.group(1), text)

    case = None
    events = None
    caller = ""
    callee = ""
    pending_call = False
    invoked = 0
    platform = 0
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if pending_call:
                # The line after calls= holds the position and the inclusive cost.
                pending_call = False
                fields = line.split()
                cost = int(fields[1]) if len(fields) > 1 else 0
                if "::Invoke(" in caller:
                    invoked += cost
                if callee.startswith("horalux::platform::") and not caller.startswith("horalux::platform::"):
                    platform += cost
                continue
            if line.startswith("desc: Trigger: Client Request: "):
                case = line[len("desc: Trigger: Client Request: "):]
            elif line.startswith("events:"):
                events = line.split()[1:]
            elif line.startswith("fn="):
                caller = resolve(line[3:])
            elif line.startswith("cfn="):
                callee = resolve(line[4:])
            elif line.startswith("calls="):
                pending_call = True
    if events is not None and events[0] != "Ir":
        raise SystemExit(f"{path}: expected Ir as the first event, found {events}")
    return case, invoked, platform


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    count = int(sys.argv[1])
    cases = {}
    for path in sys.argv[2:]:
        case, invoked, platform = parse(path)
        if case is None:
            continue  # the dump at the program's end
        cases[case] = {"instructions": invoked / count, "platform": platform / count}
    json.dump({"count": count, "cases": cases}, sys.stdout, indent=2)
    print()


if __name__ == "__main__":
    main()
