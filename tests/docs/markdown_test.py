#!/usr/bin/env python3
"""The Markdown reader shared by the manual-page and HTML writers, and what the
writers make of what it reads: the cases where a slip would lose or mangle text
(comments shown as text, a cell split inside a code span, a line that roff takes
for a request, markup that HTML would read)."""
import os
import types
import sys
import unittest
from unittest import mock

TOOLS = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "tools")
sys.path.insert(0, TOOLS)
from markdown_reader import read_blocks, read_inline, split_row  # noqa: E402


def load_script(name):
    """A script of tools/ without the .py suffix, as a module: its code run in a
    module of its own, which the script's main guard leaves alone."""
    path = os.path.join(TOOLS, name)
    module = types.ModuleType(name.replace("-", "_"))
    module.__file__ = path
    with open(path, encoding="utf-8") as f:
        exec(compile(f.read(), path, "exec"), module.__dict__)
    return module


make_man = load_script("make-man")
make_html = load_script("make-html")
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_examples import roff_text  # noqa: E402


class ReadBlocks(unittest.TestCase):
    CASES = [
        ("comment lines around a table",
         "<!-- facts: numbers -->\n| A | B |\n|---|---|\n| 1 | 2 |\n<!-- end of facts -->\ntext",
         [("table", ["A", "B"], [["1", "2"]]), ("paragraph", "text")]),
        ("a comment over several lines", "<!--\nhidden\n-->\nshown", [("paragraph", "shown")]),
        ("a comment line inside a code block is code", "```\n<!-- x -->\n$ a\n```",
         [("code", ["<!-- x -->", "$ a"])]),
        ("a paragraph ends at a heading, a fence or a table",
         "one\n## Two\nthree\n```\nfour\n```\nfive\n| a |\n|---|",
         [("paragraph", "one"), ("heading", 2, "Two"), ("paragraph", "three"), ("code", ["four"]),
          ("paragraph", "five"), ("table", ["a"], [])]),
        ("list items go on over indented lines", "- one\n  two\n- three\n\n1. four\n   five\n2. six",
         [("list", False, [("-", "one\ntwo"), ("-", "three")]),
          ("list", True, [("1", "four\nfive"), ("2", "six")])]),
        ("a short table row is filled up", "| a | b |\n|---|---|\n| 1 |",
         [("table", ["a", "b"], [["1", ""]])]),
    ]

    def test_blocks(self):
        for name, markdown, expected in self.CASES:
            with self.subTest(name):
                self.assertEqual(read_blocks(markdown), expected)


class ReadInline(unittest.TestCase):
    CASES = [
        ("`%d{{5}}` → `␣␣␣05`", [("code", "%d{{5}}"), ("text", " → "), ("code", "␣␣␣05")]),
        ("`` ` ``", [("code", "`")]),
        ("`a\\`", [("code", "a\\")]),
        ("`unclosed", [("text", "`unclosed")]),
        ("a\\*b\\_c \\ d", [("text", "a*b_c \\ d")]),
        ("*numeric* and **strong *both***",
         [("em", [("text", "numeric")]), ("text", " and "),
          ("strong", [("text", "strong "), ("em", [("text", "both")])])]),
        ("2 * 3 * 4", [("text", "2 * 3 * 4")]),
        ("LC_ALL and _2", [("text", "LC_ALL and _2")]),
        ("see [`reference.html`](reference.html).",
         [("text", "see "), ("link", [("code", "reference.html")], "reference.html"), ("text", ".")]),
        ("[alignment] [width] [`.` [maximum]]",
         [("text", "[alignment] [width] ["), ("code", "."), ("text", " [maximum]]")]),
    ]

    def test_spans(self):
        for text, expected in self.CASES:
            with self.subTest(text):
                self.assertEqual(read_inline(text), expected)

    def test_table_cells(self):
        cases = [
            ("| `a` | b |", ["`a`", "b"]),
            ("| `a\\|b` | x \\| y |", ["`a|b`", "x | y"]),
            ("| `\\\\` | any other character after \\ |", ["`\\\\`", "any other character after \\"]),
            ("|  | empty first |", ["", "empty first"]),
        ]
        for row, expected in cases:
            with self.subTest(row):
                self.assertEqual(split_row(row), expected)


class ManualPage(unittest.TestCase):
    CASES = [
        ("a line that begins with a dot", "x\n.5 is a fraction", [".PP", "x", "\\&.5 is a fraction"]),
        ("an apostrophe at the start", "'quoted' text", [".PP", "\\&'quoted' text"]),
        ("backslash and hyphen", "a \\ b - c", [".PP", "a \\e b \\- c"]),
        ("code, emphasis and strong", "`%d` *is* **it**",
         [".PP", "\\fB%d\\fR \\fIis\\fR \\fBit\\fR"]),
        ("a comment is not text", "<!-- facts: x -->\ntext", [".PP", "text"]),
        ("a code block keeps its lines", "```\n.dot\n$ ./horalux '\\p'\n```",
         [".PP", ".nf", "\\&.dot", "$ ./horalux '\\ep'", ".fi"]),
        ("a table of two columns", "| A | B |\n|---|---|\n| `%d` | day |", [".PP", ".TP", "\\fB%d\\fR", "day"]),
        ("a table of three columns names its cells", "| A | B | C |\n|---|---|---|\n| x | y |  |",
         [".PP", ".TP", "x", "B: y"]),
        ("a heading of level 2 in capitals", "## The date-time", [".SH THE DATE\\-TIME"]),
    ]

    def test_roff(self):
        for name, markdown, expected in self.CASES:
            with self.subTest(name):
                self.assertEqual(make_man.convert(markdown).rstrip("\n").split("\n"), expected)


class ManualPageExamples(unittest.TestCase):
    """The reference's examples of the plug-in as the page shows them: command
    lines of horalux, with what the tool writes where that differs."""

    def test_command_lines(self):
        cases = [
            ("a date-time and a format", "$ ./horalux '2024-03-05,%F'", "$ horalux -d 2024-03-05 %F"),
            ("words quoted where the shell needs it", "$ ./horalux '2024-1-1 8:5,%F %T'",
             "$ horalux -d '2024-1-1 8:5' '%F %T'"),
            ("now is a word the shell would expand", "$ ./horalux '*,%F'", "$ horalux -d '*' %F"),
            ("later commas belong to the format", "$ ./horalux '2024-03-05,%Y, %m'",
             "$ horalux -d 2024-03-05 '%Y, %m'"),
            ("assignments stay in front", "$ TZ=Asia/Tokyo LC_ALL=C ./horalux '2024-03-05,%z'",
             "$ TZ=Asia/Tokyo LC_ALL=C horalux -d 2024-03-05 %z"),
            ("a semicolon is the argument text's", "$ ./horalux '2024-03-05;%d;%m,%Y'",
             "$ horalux -t '2024-03-05;%d;%m,%Y'"),
            ("white space after the separator", "$ ./horalux '2024-03-05, %Y'", "$ horalux -t '2024-03-05, %Y'"),
            ("white space before the separator", "$ ./horalux '2024-03-05 ,%Y'", "$ horalux -t '2024-03-05 ,%Y'"),
            ("no separator", "$ ./horalux '2023-10-16 12:30 %Y'", "$ horalux -t '2023-10-16 12:30 %Y'"),
            ("no format string", "$ ./horalux '2024-03-05,'", "$ horalux -t '2024-03-05,'"),
            ("the tool's own example", "$ horalux -d 2024-03-05 %F", None),
            ("a Take Command line", "echo %@horalux[2024-03-05,%%Y]", None),
        ]
        for name, line, expected in cases:
            with self.subTest(name):
                self.assertEqual(make_man.tool_command(line), expected)

    def test_blocks(self):
        outputs = {"D,%Z": ["UTC"]}
        paragraphs = {"Every example is the plug-in's.": "Every example is the tool's."}
        cases = [
            ("an output that differs is replaced, the others stay",
             [("code", ["$ ./horalux 'D,%Z'", "Coordinated Universal Time", "$ ./horalux 'D,%F'", "2024-03-05"])],
             [("code", ["$ horalux -d D %Z", "UTC", "$ horalux -d D %F", "2024-03-05"])], {"D,%Z"}),
            ("a block without examples stays", [("code", ["echo %@horalux[D,%%F]", "2024-03-05"])],
             [("code", ["echo %@horalux[D,%%F]", "2024-03-05"])], set()),
            ("a paragraph is found however its lines break",
             [("paragraph", "Every example\nis the plug-in's.")],
             [("paragraph", "Every example is the tool's.")], {"Every example is the plug-in's."}),
            ("other paragraphs stay", [("paragraph", "Every example counts.")],
             [("paragraph", "Every example counts.")], set()),
        ]
        with mock.patch.dict(make_man.NATIVE_OUTPUT, outputs, clear=True), \
             mock.patch.dict(make_man.PAGE_PARAGRAPHS, paragraphs, clear=True):
            for name, blocks, expected, expected_used in cases:
                with self.subTest(name):
                    used = set()
                    self.assertEqual(make_man.for_the_page(blocks, used), expected)
                    self.assertEqual(used, expected_used)

    def test_subsection(self):
        markdown = "# A\n## B\nb\n### C\nc\n## D\nd"
        cases = [
            ("B", [("paragraph", "b"), ("heading", 3, "C"), ("paragraph", "c")]),
            ("C", [("paragraph", "c")]),
            ("D", [("paragraph", "d")]),
        ]
        for title, expected in cases:
            with self.subTest(title):
                self.assertEqual(make_man.subsection(markdown, title), expected)
        with self.assertRaises(ValueError):
            make_man.subsection(markdown, "E")

    def test_quotation_stays_whole(self):
        self.assertEqual(make_man.unbroken_quote("horalux: "), "\\%\\(lqhoralux:\\ \\(rq")

    def test_code_lines_read_back(self):
        """The runner of the examples reads a code block's lines back as they were."""
        for line in (".dot", "'quote", "a\\b-c", "\\-42", "\\e", "$ horalux -d 2024-W01-3 '%F'"):
            with self.subTest(line):
                self.assertEqual(roff_text(make_man.line_safe(make_man.escape(line))), line)


class HtmlPage(unittest.TestCase):
    def test_markup_is_escaped(self):
        cases = [
            ("a <b> & c", "<p>a &lt;b&gt; &amp; c</p>"),
            ("`<tag>`", "<p><code>&lt;tag&gt;</code></p>"),
            ("```\n$ ./horalux '<&>'\nout\n```",
             "<pre><code><span class=\"command\">$ ./horalux '&lt;&amp;&gt;'</span>\nout</code></pre>"),
            ("[a & b](x.html?a=1&b=\"2\")", "<p><a href=\"x.html?a=1&amp;b=&quot;2&quot;\">a &amp; b</a></p>"),
        ]
        for markdown, expected in cases:
            with self.subTest(markdown):
                self.assertEqual(make_html.convert(markdown)[3], expected)

    def test_headings_have_distinct_anchors(self):
        title, _, contents, body = make_html.convert("# Title\n## Errors\n### Errors\n## The `%x` picture!")
        self.assertEqual(title, "Title")
        self.assertEqual([anchor for _, anchor, _ in contents], ["errors", "errors-1", "the-x-picture"])
        for anchor in ("errors", "errors-1", "the-x-picture"):
            self.assertIn(f'id="{anchor}"', body)

    def test_comments_are_left_out(self):
        page = make_html.page("# T\n<!-- facts: x -->\n| a |\n|---|\n| 1 |\n<!-- end of facts -->", "1.2")
        self.assertNotIn("<!--", page)
        self.assertIn("<td>1</td>", page)


if __name__ == "__main__":
    unittest.main()
