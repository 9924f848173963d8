#!/usr/bin/env python3
"""archive_test.py ZIP DLL EXE README LICENSE REFERENCE: the release archive.

It holds what a Take Command user needs, in a fixed order: the DLL and the tool
as built, the readme for Take Command users (not the project's manual) under
README.md, the license, the reference as one HTML page, and SHA256SUMS that
sha256sum accepts. The readme links only to entries of the archive and names
every entry. The HTML page opens offline (nothing to fetch, every link inside
the archive or the page), is well formed, and has every heading, table, code
block and example of the Markdown reference it was written from, and none of its
comments.
"""
import hashlib
import html.parser
import re
import sys
import unittest
import zipfile

ENTRIES = ["Horalux.dll", "horalux.exe", "reference.html", "README.md", "LICENSE", "SHA256SUMS"]
# Elements without an end tag.
VOID = {"meta", "br", "hr", "img", "link", "input", "wbr", "col", "area", "base", "source"}


class Page(html.parser.HTMLParser):
    """The parts of an HTML page that the checks need, and its nesting faults."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.open = []
        self.faults = []
        self.ids = []
        self.links = []
        self.resources = []
        self.headings = []
        self.counts = {}
        self.heading_text = None
        self.meta_charset = None

    def handle_starttag(self, tag, attrs):
        attributes = dict(attrs)
        self.counts[tag] = self.counts.get(tag, 0) + 1
        if "id" in attributes:
            self.ids.append(attributes["id"])
        if tag == "a" and "href" in attributes:
            self.links.append(attributes["href"])
        if "src" in attributes or tag in ("link", "script", "img", "iframe", "object", "embed"):
            self.resources.append(tag)
        if tag == "meta" and "charset" in attributes:
            self.meta_charset = attributes["charset"].lower()
        if re.fullmatch(r"h[1-6]", tag):
            self.heading_text = []
        if tag not in VOID:
            self.open.append(tag)

    def handle_endtag(self, tag):
        if not self.open or self.open[-1] != tag:
            self.faults.append(f"</{tag}> closes <{self.open[-1] if self.open else 'nothing'}>")
            return
        self.open.pop()
        if re.fullmatch(r"h[1-6]", tag):
            self.headings.append("".join(self.heading_text).rstrip("#").strip())
            self.heading_text = None

    def handle_data(self, data):
        if self.heading_text is not None:
            self.heading_text.append(data)


class Archive(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with zipfile.ZipFile(ARGS["zip"]) as z:
            cls.names = z.namelist()
            cls.data = {name: z.read(name) for name in cls.names}

    def source(self, key):
        with open(ARGS[key], "rb") as f:
            return f.read()

    def test_entries_in_their_order(self):
        self.assertEqual(self.names, ENTRIES)

    def test_entries_are_their_sources(self):
        for name, key in (("Horalux.dll", "dll"), ("horalux.exe", "exe"), ("README.md", "readme"),
                          ("LICENSE", "license")):
            with self.subTest(name):
                self.assertEqual(self.data[name], self.source(key))

    def test_sums(self):
        expected = "".join(f"{hashlib.sha256(self.data[name]).hexdigest()}  {name}\n" for name in ENTRIES[:-1])
        self.assertEqual(self.data["SHA256SUMS"].decode("ascii"), expected)

    def test_readme_links_stay_inside(self):
        readme = self.data["README.md"].decode("utf-8")
        for target in re.findall(r"\]\(([^)\s]+)\)", readme):
            with self.subTest(target):
                self.assertIn(target.split("#")[0], self.names)
        for name in self.names:
            with self.subTest(name=name):
                self.assertIn(f"`{name}`", readme)

    def test_reference_opens_offline(self):
        text = self.data["reference.html"].decode("utf-8")
        page = Page()
        page.feed(text)
        page.close()
        self.assertEqual(page.faults, [])
        self.assertEqual(page.open, [])
        self.assertEqual(page.meta_charset, "utf-8")
        self.assertEqual(page.resources, [])
        for pattern in (r"url\s*\(", r"@import", "<!--"):
            with self.subTest(pattern):
                self.assertIsNone(re.search(pattern, text))
        self.assertEqual(len(page.ids), len(set(page.ids)), "an anchor is used twice")
        for link in page.links:
            with self.subTest(link):
                if link.startswith("#"):
                    self.assertIn(link[1:], page.ids)
                else:
                    self.assertIn(link, self.names)

    def test_reference_is_complete(self):
        with open(ARGS["reference"], encoding="utf-8") as f:
            markdown = f.read().split("\n")
        page = Page()
        page.feed(self.data["reference.html"].decode("utf-8"))
        fences = sum(line.startswith("```") for line in markdown)
        tables = sum(bool(re.fullmatch(r"\|(\s*:?-+:?\s*\|)+", line.strip())) for line in markdown)
        headings = [re.sub(r"`", "", line.lstrip("#").strip()) for line in markdown
                    if re.match(r"#{1,6} ", line)]
        self.assertEqual(page.counts.get("pre", 0), fences // 2)
        self.assertEqual(page.counts.get("table", 0), tables)
        for heading in headings:
            with self.subTest(heading=heading):
                self.assertIn(heading, page.headings)
        text = self.data["reference.html"].decode("utf-8")
        for line in markdown:
            if line.startswith("$ "):
                with self.subTest(example=line):
                    self.assertIn(html.escape(line, quote=False), text)


ARGS = {}

if __name__ == "__main__":
    keys = ["zip", "dll", "exe", "readme", "license", "reference"]
    if len(sys.argv) != len(keys) + 1:
        sys.exit(__doc__.split("\n")[0])
    ARGS.update(zip(keys, sys.argv[1:]))
    unittest.main(argv=sys.argv[:1])
