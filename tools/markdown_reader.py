"""Reads the Markdown of the manual and the reference into blocks and inline spans.

One reader for every writer (the manual page, the HTML reference), so that they
agree on what the text says. It reads the part of CommonMark and GitHub's tables
that the documents use: ATX headings, paragraphs, fenced code blocks, pipe
tables, bullet and numbered lists whose items continue on indented lines, and
inside text code spans, emphasis, strong emphasis, links and backslash escapes.
HTML comments (the markers around generated tables) are not text and are
skipped.

Blocks are tuples whose first member names the kind:

    ("heading", level, text)
    ("paragraph", text)            lines joined by "\n"
    ("code", [line, ...])          verbatim
    ("table", header, rows)        cells as inline text, header a list, rows lists
    ("list", ordered, [(marker, text), ...])

Inline spans are tuples too:

    ("text", str)   ("code", str)   ("em", spans)   ("strong", spans)
    ("link", spans, target)
"""
import re

_FENCE = "```"
_HEADING = re.compile(r"^(#{1,6}) +(.*?)[ #]*$")
_BULLET = re.compile(r"^[-*] +(.*)$")
_NUMBERED = re.compile(r"^(\d{1,9})\. +(.*)$")
_DELIMITER_CELL = re.compile(r"^:?-+:?$")
# The characters that a backslash escapes in CommonMark: ASCII punctuation.
_PUNCTUATION = set("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~")


def split_row(line):
    """The cells of a table row: split at each "|" that is not escaped as "\\|",
    which then stands for "|" (also inside code spans, as on GitHub)."""
    text = line.strip()
    if text.startswith("|"):
        text = text[1:]
    if text.endswith("|") and not text.endswith("\\|"):
        text = text[:-1]
    cells = []
    current = []
    i = 0
    while i < len(text):
        if text.startswith("\\|", i):
            current.append("|")
            i += 2
        elif text[i] == "|":
            cells.append("".join(current).strip())
            current = []
            i += 1
        else:
            current.append(text[i])
            i += 1
    cells.append("".join(current).strip())
    return cells


def _is_delimiter_row(line):
    return line.lstrip().startswith("|") and all(_DELIMITER_CELL.match(c) for c in split_row(line))


def _starts_block(lines, i):
    """True when line i begins a block other than a paragraph, so that it ends
    the paragraph before it."""
    line = lines[i]
    return (line.startswith(_FENCE) or line.lstrip().startswith("<!--") or _HEADING.match(line) is not None
            or _BULLET.match(line) is not None or _NUMBERED.match(line) is not None
            or (line.lstrip().startswith("|") and i + 1 < len(lines) and _is_delimiter_row(lines[i + 1])))


def _item_text(lines, i, first, indent):
    """The text of a list item that begins on line i with `first` and goes on
    over the following lines indented by at least `indent` spaces. Returns the
    text and the index of the item's last line."""
    parts = [first]
    while i + 1 < len(lines) and lines[i + 1].startswith(" " * indent) and lines[i + 1].strip():
        i += 1
        parts.append(lines[i].strip())
    return "\n".join(parts), i


def read_blocks(markdown):
    """The blocks of a Markdown document, in order."""
    lines = markdown.replace("\r\n", "\n").split("\n")
    blocks = []
    i = 0
    while i < len(lines):
        line = lines[i]
        if not line.strip():
            i += 1
        elif line.startswith(_FENCE):
            code = []
            i += 1
            while i < len(lines) and not lines[i].startswith(_FENCE):
                code.append(lines[i])
                i += 1
            blocks.append(("code", code))
            i += 1  # the closing fence
        elif line.lstrip().startswith("<!--"):
            while i < len(lines) and "-->" not in lines[i]:
                i += 1
            i += 1  # the line that closes the comment
        elif _HEADING.match(line):
            match = _HEADING.match(line)
            blocks.append(("heading", len(match.group(1)), match.group(2)))
            i += 1
        elif line.lstrip().startswith("|") and i + 1 < len(lines) and _is_delimiter_row(lines[i + 1]):
            header = split_row(line)
            rows = []
            i += 2
            while i < len(lines) and lines[i].lstrip().startswith("|"):
                cells = split_row(lines[i])
                # Short rows are filled up, long ones cut, to the header's width.
                rows.append((cells + [""] * len(header))[:len(header)])
                i += 1
            blocks.append(("table", header, rows))
        elif _BULLET.match(line) or _NUMBERED.match(line):
            ordered = _NUMBERED.match(line) is not None
            items = []
            while i < len(lines):
                bullet = _BULLET.match(lines[i])
                numbered = _NUMBERED.match(lines[i])
                if ordered and numbered:
                    marker = numbered.group(1)
                    text, i = _item_text(lines, i, numbered.group(2), len(marker) + 2)
                elif not ordered and bullet:
                    marker = lines[i][0]
                    text, i = _item_text(lines, i, bullet.group(1), 2)
                else:
                    break
                items.append((marker, text))
                i += 1
            blocks.append(("list", ordered, items))
        else:
            text = [line]
            i += 1
            while i < len(lines) and lines[i].strip() and not _starts_block(lines, i):
                text.append(lines[i])
                i += 1
            blocks.append(("paragraph", "\n".join(text)))
    return blocks


def _run_length(text, i, c):
    """The number of characters c in a row from i."""
    j = i
    while j < len(text) and text[j] == c:
        j += 1
    return j - i


def _code_span(text, i):
    """A code span that opens with the backtick run at i: its text and the index
    after it, or None when no run of the same length closes it."""
    run = _run_length(text, i, "`")
    j = i + run
    while j < len(text):
        if text[j] != "`":
            j += 1
            continue
        closing = _run_length(text, j, "`")
        if closing == run:
            content = text[i + run:j].replace("\n", " ")
            # One space on each side lets a span begin or end with a backtick.
            if len(content) >= 2 and content[0] == " " and content[-1] == " " and content.strip():
                content = content[1:-1]
            return content, j + run
        j += closing
    return None


def _parse(text, start, closer):
    """Reads spans from `start` up to the delimiter `closer` ("**", "*" or "]")
    or the end. Returns the spans, the index after the closer, and whether the
    closer was found. Emphasis opens before a non-blank and closes after one."""
    spans = []
    plain = []

    def flush():
        if plain:
            spans.append(("text", "".join(plain)))
            plain.clear()

    i = start
    while i < len(text):
        c = text[i]
        stars = _run_length(text, i, "*") if c == "*" else 0
        if closer == "]" and c == "]":
            flush()
            return spans, i + 1, True
        if closer in ("*", "**") and stars >= len(closer) and i > start and not text[i - 1].isspace() \
                and not (closer == "*" and stars == 2 and i + 2 < len(text) and not text[i + 2].isspace()):
            flush()
            return spans, i + len(closer), True
        if c == "\\" and i + 1 < len(text) and text[i + 1] in _PUNCTUATION:
            plain.append(text[i + 1])
            i += 2
        elif c == "`":
            code = _code_span(text, i)
            if code is None:
                run = _run_length(text, i, "`")
                plain.append(text[i:i + run])
                i += run
            else:
                flush()
                spans.append(("code", code[0]))
                i = code[1]
        elif stars:
            opener = "**" if stars >= 2 else "*"
            after_opener = i + len(opener)
            inner, after, found = (None, None, False)
            if after_opener < len(text) and not text[after_opener].isspace():
                inner, after, found = _parse(text, after_opener, opener)
            if found:
                flush()
                spans.append(("strong" if opener == "**" else "em", inner))
                i = after
            else:
                plain.append(opener)
                i = after_opener
        elif c == "[" and closer != "]":
            label, after, found = _parse(text, i + 1, "]")
            target = re.match(r"\(([^()\s]+)\)", text[after:]) if found else None
            if target:
                flush()
                spans.append(("link", label, target.group(1)))
                i = after + target.end()
            else:
                plain.append("[")
                i += 1
        else:
            plain.append(c)
            i += 1
    flush()
    return spans, i, False


def read_inline(text):
    """The inline spans of a paragraph, a heading, a list item or a table cell."""
    return _parse(text, 0, None)[0]


def plain_text(spans):
    """The text of spans without their markup, as a heading's anchor is made of."""
    out = []
    for span in spans:
        if span[0] in ("text", "code"):
            out.append(span[1])
        else:
            out.append(plain_text(span[1]))
    return "".join(out)
