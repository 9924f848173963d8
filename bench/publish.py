#!/usr/bin/env python3
"""publish.py RESULTS PAGE: copies the tables of a run (bench/results/results.md)
into the page that explains them (docs/performance.md), where each part stands
between the lines "<!-- results: NAME -->" and "<!-- end of results -->": native,
wine, bulk, reading, library, web and targets. The page then always shows the last full run whole."""
import re
import sys


def parts(results):
    """The results split into their parts, by the paragraph or table each begins with."""
    named = {}
    current = None
    for block in results.strip().split("\n\n"):
        for name, start in (("native", "Native:"), ("wine", "Wine:"), ("bulk", "Bulk:"), ("reading", "Reading:"),
                            ("library", "Library,"), ("web", "Web:"),
                            ("targets", "| Target ")):
            if block.startswith(start):
                # A part may begin more than once: the library's Python and SQLite tables.
                current = name
                named.setdefault(name, [])
        if current is None:
            sys.exit(f"publish.py: a part of the results before any known one: {block[:40]!r}")
        named[current].append(block)
    return {name: "\n\n".join(blocks) for name, blocks in named.items()}


def main(results_path, page_path):
    with open(results_path, encoding="utf-8") as f:
        named = parts(f.read())
    with open(page_path, encoding="utf-8") as f:
        page = f.read()
    for name, text in named.items():
        # The place may be empty, the two lines side by side, as it is before a new
        # part's first run.
        pattern = re.compile(r"(<!-- results: " + name + r" -->\n)(?:.*?\n)??(<!-- end of results -->)", re.S)
        if not pattern.search(page):
            sys.exit(f"publish.py: {page_path} has no place for the results \"{name}\"")
        page = pattern.sub(lambda m: m.group(1) + text + "\n" + m.group(2), page)
    with open(page_path, "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: publish.py RESULTS PAGE")
    main(sys.argv[1], sys.argv[2])
