"""Checks the help file tovak.hlp as the viewer and F1 will use it.

    python3 tools/check_help.py --help-file BUILD/tovak.hlp --source data/tovak.hlp.txt \
        --compiler BUILD/tovak [--render]
    python3 tools/check_help.py --self-test --compiler BUILD/tovak

The topics I, K and E are loaded the way the viewer loads them (the remark
cut after the first single quote, a CR after every line, at most 40000
bytes), cut into statements, and checked:
- the file is the program's code page of its UTF-8 source, every line at most
  255 characters, every topic present and within the limits of the viewer
  (labels, statement numbers, field lengths, commands and their fields);
- every label that a statement jumps to exists, and every page can be reached
  from the topic's start;
- every window lies on the 80x25 screen above the status line, and every
  printed page, button, field and menu fits its window without wrapping or
  scrolling;
- F1 finds every word of the compiler's instruction table (the four lists of
  src/compiler/names/instruction_table.cc), every further compiler keyword and the
  special characters, at a mark of its own, in a page that F1 can start at;
- every example program (the lines of a printed page that begin with " │ ")
  compiles with the real compiler in an empty directory, and every word of
  the instruction table is used in at least one of them.
--render prints every page as the screen would show it.
"""
import argparse
import bisect
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

MARK = "ű"           # character 251: a word F1 can find
BOX = "■"            # character 254: ends a printed text; "■-X" heads topic X
EXAMPLE = " │ "      # a printed line of an example program
INCLUDED_FILE = "` soubor "  # first line of an example that is a file for the others
TOPICS = "IKE"
TOPIC_BYTES = 40000
LINE_CHARS = 255
PRINT_LINE_CHARS = 249
MAX_LABELS = 180
MAX_STATEMENT_NUMBER = 255
FIELD_CHARS = 16
SCREEN_COLUMNS, LAST_FRAME_ROW = 80, 24   # row 25 is the status line
LABEL_CHOOSER_WIDTH, LABEL_CHOOSER_ROWS = 13, 8
WORD_BREAKS = set("\t *+,-/:=\r'().;`")
NAME_CHARS = set("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_#")
SPECIALS = "#@%$!?"
# Compiler keywords beyond the instruction table; each must stand as a text in
# the compiler's sources (checked), so that the list cannot outlive the words.
EXTRA_WORDS = ["TOVAK-M", "TOVAK-T", "LENBLOCK", "SUMBLOCK", "GETSEC", "GETMIN", "GETHOUR", "GETDAY",
               "GETMONTH", "GETDW", "GETYEAR"]
KNOWN_COMMANDS = set("wpbrfgnlivaj'`")

ACCENTS = "éeěeÉEĚEůuúuŮUÚUáaÁAíiÍIóoÓOčcČCďdĎDňnŇNřrŘRšsŠSťtŤTýyÝYžzŽZ"
UPPER_NO_ACCENT = {ACCENTS[i]: ACCENTS[i + 1].upper() for i in range(0, len(ACCENTS), 2)}


def upper_no_accent(text):
    return "".join(UPPER_NO_ACCENT.get(ch, ch.upper() if "a" <= ch <= "z" else ch) for ch in text)


def text_to_word(text, pos=1):
    """Decimal digits from 1-based pos (one comma there is skipped), 16-bit."""
    i = pos - 1
    if i < len(text) and text[i] == ",":
        i += 1
    value = 0
    while i < len(text) and text[i] in "0123456789":
        value = (value * 10 + int(text[i])) & 0xFFFF
        i += 1
    return value


def list_field(items, default, n):
    """Field n (from 0) of a comma list; single quotes group."""
    pos, commas, quoted = 0, 0, False
    while commas < n and pos < len(items) - 1:
        if items[pos] == "'":
            quoted = not quoted
        elif items[pos] == "," and not quoted:
            commas += 1
        pos += 1
    if commas < n:
        return default
    start = pos
    while pos < len(items):
        if items[pos] == "'":
            quoted = not quoted
        elif items[pos] == "," and not quoted:
            field = items[start:pos]
            if field.startswith("'"):
                field = field[1:-1]
            return field
        pos += 1
    field = items[start:]
    if field.startswith("'"):
        field = field[1:]
    if field.endswith("'"):
        field = field[:-1]
    return field


def field_count(items):
    count, quoted = 1, False
    for ch in items:
        if ch == "'":
            quoted = not quoted
        elif ch == "," and not quoted:
            count += 1
    return count


# ---------------------------------------------------------------- loading


def code_page(source_dir):
    """The program's CP852 table (src/platform/cp852.h), byte -> character."""
    header = open(os.path.join(source_dir, "src", "platform", "cp852.h"), encoding="utf-8").read()
    block = re.search(r"kHighHalf = \{(.*?)\};", header, re.S).group(1)
    high = [chr(int(code, 16)) for code in re.findall(r"0x([0-9A-Fa-f]{4})", block)]
    assert len(high) == 128, "cp852.h: 128 characters expected"
    return [chr(b) for b in range(128)] + high


def file_lines(text):
    """Lines as the program reads a text file: CR LF, CR or LF; Ctrl+Z ends."""
    text = text.split("\x1a")[0]
    lines = re.split(r"\r\n|\r|\n", text)
    if lines and lines[-1] == "":
        lines.pop()
    return lines


class Topic:
    def __init__(self, letter, header_line, lines):
        self.letter = letter
        self.header_line = header_line    # 1-based line of the "■-X" header
        self.errors = []
        cut = []
        for offset, line in enumerate(lines):
            quote = line.find("'")
            if quote >= 0:
                if quote + 1 < len(line) and line[:quote].strip():
                    self.error(offset, "text after a single quote is lost (the remark cut)")
                line = line[:quote + 1]
            cut.append(line)
        self.text = "".join(line + "\r" for line in cut)
        if len(self.text) > TOPIC_BYTES:
            self.errors.append(f"topic {letter}: {len(self.text)} bytes, the viewer loads {TOPIC_BYTES}")
            self.text = self.text[:TOPIC_BYTES]
        self.line_starts = [0]
        for line in cut:
            self.line_starts.append(self.line_starts[-1] + len(line) + 1)

    def line_of(self, pos):
        """The file's line number of a position in the loaded topic."""
        return self.header_line + bisect.bisect_right(self.line_starts, pos)

    def error(self, offset, message):
        self.errors.append(f"topic {self.letter}, line {self.header_line + 1 + offset}: {message}")

    def error_at(self, pos, message):
        self.errors.append(f"topic {self.letter}, line {self.line_of(pos)}: {message}")


def split_topics(lines):
    """Each topic's lines, from its header to the next header; the viewer reads the first of a letter."""
    headers = [(number, line[2:3]) for number, line in enumerate(lines) if line.startswith(BOX + "-")]
    topics, errors = {}, []
    for k, (number, letter) in enumerate(headers):
        end = headers[k + 1][0] if k + 1 < len(headers) else len(lines)
        if letter in topics:
            errors.append(f"line {number + 1}: a second topic {letter} is never read")
        else:
            topics[letter] = Topic(letter, number + 1, lines[number + 1:end])
    for letter in TOPICS:
        if letter not in topics or not topics[letter].text:
            errors.append(f"topic {letter} is missing or empty")
    return topics, errors


# ------------------------------------------------------------- statements


class Statement:
    def __init__(self, pos, text, number):
        self.pos = pos                # offset of its first character
        self.text = text
        self.number = number          # counted statement number; None for "p"
        self.letter = text[0]
        items = text[1:]
        if items.startswith(" "):
            items = items[1:]
        self.items = items
        self.fields = [list_field(items, "0", k) for k in range(6)]
        self.args = [text_to_word(f[1:] if f.startswith("j") else f) for f in self.fields]
        self.field_total = field_count(items) if items else 0
        self.lines = None             # printed lines of a "p"
        self.label = text_to_word(text, 2) if self.letter == "j" else None


def read_statements(topic):
    """The statements of a topic, as the interpreter and the label scan read them."""
    text, pos, number, statements = topic.text, 0, 0, []
    while True:
        while pos < len(text) and text[pos] in " \t\r":
            pos += 1
        if pos >= len(text):
            return statements
        end = pos
        while end < len(text) and text[end] not in "\r:" + BOX:
            end += 1
        if end == pos:
            topic.error_at(pos, "an empty statement ends the topic here (and the label scan)")
            return statements
        piece = text[pos:end]
        if piece[0] == "p":
            statement = Statement(pos, piece, None)
            second = -1
            first = text.find(",", pos)
            if 0 <= first < end:
                second = text.find(",", first + 1)
            if second < 0 or second >= end:
                topic.error_at(pos, "a print statement needs x,y, before its text")
                return statements
            box = text.find(BOX, second)
            if box < 0:
                topic.error_at(pos, "a print statement without its closing " + BOX)
                return statements
            if text[box - 1] == "\r":
                topic.error_at(box, BOX + " at the start of a line prints an empty last line")
            statement.lines = text[second + 1:box].split("\r")
            pos = box + 1
            if pos < len(text) and text[pos] == "\r":
                pos += 1
        else:
            number += 1
            statement = Statement(pos, piece, number)
            pos = end + 1
        statements.append(statement)


# ----------------------------------------------------------------- checks


def printed(line):
    return line.replace(MARK, "")


class Window:
    def __init__(self, x1, y1, x2, y2):
        self.x1, self.y1, self.x2, self.y2 = x1, y1, x2, y2
        self.width, self.height = x2 - x1 + 1, y2 - y1 + 1

    def key(self):
        return (self.x1, self.y1, self.x2, self.y2)


def check_topic(topic, statements):
    """Labels, jumps, reachability and the layout of every page."""
    err = topic.error_at
    labels = {}
    label_statements = [s for s in statements if s.letter == "j"]
    if len(label_statements) > MAX_LABELS:
        topic.errors.append(f"topic {topic.letter}: {len(label_statements)} labels, the viewer keeps {MAX_LABELS}")
    for index, s in enumerate(statements):
        if s.letter == "j":
            if s.number > MAX_STATEMENT_NUMBER:
                err(s.pos, f"label {s.text} is statement {s.number}; labels are kept for statements up to "
                           f"{MAX_STATEMENT_NUMBER}")
            labels.setdefault(s.label, index + 1)

    def target(s, field, what):
        name = s.fields[field]
        if not name.startswith("j") or not name[1:].isdigit():
            err(s.pos, f"{s.letter}: {what} {name!r} is not a label such as j12")
            return None
        if s.args[field] == 0:
            err(s.pos, f"{s.letter}: label 0 marks the places F1 starts at, it is no jump target")
            return None
        if s.args[field] not in labels:
            err(s.pos, f"{s.letter}: label {name} does not exist (the jump would restart the topic)")
            return None
        return labels[s.args[field]]

    edges = {}
    window, windows = None, []
    cells = {}                        # (row, column) -> statement that draws there, per page
    for index, s in enumerate(statements):
        windows.append(window)
        follow = [index + 1]
        letter, a = s.letter, s.args
        if letter not in KNOWN_COMMANDS:
            err(s.pos, f"unknown command {s.text[:20]!r} (ignored by the viewer)")
        for k in range(min(s.field_total, 6)):
            if len(s.fields[k]) > FIELD_CHARS and letter not in "pj'`":
                err(s.pos, f"{letter}: field {s.fields[k]!r} is longer than {FIELD_CHARS} characters")
        if s.field_total > 6 and letter not in "pj'`":
            err(s.pos, f"{letter}: more than six fields")
        if letter == "w":
            x1, y1, x2, y2 = a[:4]
            if s.field_total != 5:
                err(s.pos, "w needs x1,y1,x2,y2,title (a missing title shows as 0)")
            if not (2 <= x1 <= x2 <= SCREEN_COLUMNS - 1 and 2 <= y1 <= y2 <= LAST_FRAME_ROW - 1):
                err(s.pos, "w: the window and its frame must lie on the screen above the status line")
            if len(s.fields[4]) > x2 - x1 - 3:
                err(s.pos, "w: the title is longer than the frame")
            window = Window(x1, y1, x2, y2)
            cells = {}
        elif letter in "pbiv" and window is None:
            err(s.pos, f"{letter} draws after a key read, a menu or the label chooser without a new window")
        elif letter == "p":
            check_print(topic, s, window)
            for k, line in enumerate(s.lines):
                claim(cells, s, a[1] + k, a[0] if k == 0 else 1, printed(line))
        elif letter == "b":
            if s.field_total != 4:
                err(s.pos, "b needs x,y,text,label")
            if a[0] < 1 or a[1] < 1 or a[0] + len(s.fields[2]) > window.width or a[1] > window.height:
                err(s.pos, "b: the button does not fit its window")
            claim(cells, s, a[1], a[0], s.fields[2])
            t = target(s, 3, "target")
            if t is not None:
                follow.append(t)
        elif letter == "f":
            if s.field_total % 2 or s.field_total < 2:
                err(s.pos, "f needs key,label pairs")
            for k in range(0, min(s.field_total, 6), 2):
                key = s.fields[k]
                if re.fullmatch(r"#\d+", key):
                    key = chr(int(key[1:]) & 0xFF)
                if len(key) != 1:
                    err(s.pos, f"f: key {s.fields[k]!r} is not one character")
                t = target(s, k + 1, "label")
                if t is not None:
                    follow.append(t)
        elif letter == "g":
            t = target(s, 0, "target")
            follow = [t] if t is not None else []
        elif letter == "n":
            if "," in s.items and s.field_total != 4:
                err(s.pos, "n needs x,y,label,description")
            if a[0] < 1 or a[1] < 2 or a[0] + len(s.fields[2]) + 1 > SCREEN_COLUMNS or a[1] > LAST_FRAME_ROW:
                err(s.pos, "n: the menu does not fit the screen")
            window = None
        elif letter == "r":
            # Started from the menu, the key read parks the cursor in a
            # window of its own: what follows needs a new window.
            window = None
        elif letter == "l":
            if a[0] > 5:
                err(s.pos, "l: variables are 0 to 5")
        elif letter == "i":
            if a[2] > 5:
                err(s.pos, "i: variables are 0 to 5")
            if a[0] < 1 or a[0] + 4 > window.width or a[1] < 1 or a[1] > window.height:
                err(s.pos, "i: the input field does not fit its window")
        elif letter == "v":
            width = 5 if a[2] < 4 else 12
            if a[2] > 5:
                err(s.pos, "v: variables are 0 to 5")
            if a[0] < 1 or a[0] + width - 1 > window.width or a[1] < 1 or a[1] > window.height:
                err(s.pos, "v: the value does not fit its window")
        elif letter == "a":
            if a[2] > 1:
                err(s.pos, "a: text variables are 0 and 1")
            if a[0] < 1 or a[0] + LABEL_CHOOSER_WIDTH > SCREEN_COLUMNS or a[1] < 3 or \
                    a[1] + LABEL_CHOOSER_ROWS + 1 > LAST_FRAME_ROW:
                err(s.pos, "a: the label chooser does not fit the screen")
            window = None
        edges[index] = [t for t in follow if t < len(statements)]

    for s in statements:
        if hasattr(s, "overlap"):
            err(s.pos, f"{s.letter} draws over the text of line {topic.line_of(s.overlap.pos)}")

    # A jump into the middle of a page must come from that page, so that the
    # page's window is the current one.
    for index, s in enumerate(statements):
        for t in edges[index]:
            if t != index + 1 and statements[t].letter in "pbiv" and windows[t] is not None \
                    and (windows[index] is None or windows[index].key() != windows[t].key()):
                err(s.pos, "jumps into a page drawn in another window")

    reached, todo = set(), [0]
    while todo:
        index = todo.pop()
        if index in reached or index >= len(statements):
            continue
        reached.add(index)
        todo.extend(edges[index])
    for index, s in enumerate(statements):
        if s.letter == "w" and index not in reached:
            err(s.pos, "this page cannot be reached from the topic's start")
    return labels


def claim(cells, s, row, column, text):
    """Marks the cells a text shows something in; a different text there is an error of the page
    (a button drawn over its own label printed in the page is not)."""
    for x, ch in enumerate(text, column):
        if ch == " ":
            continue
        other, shown = cells.setdefault((row, x), (s, ch))
        if other is not s and shown != ch and not hasattr(s, "overlap"):
            s.overlap = other


def check_print(topic, s, window):
    for k, line in enumerate(s.lines):
        shown = printed(line)
        column = s.args[0] if k == 0 else 1
        if len(line) > PRINT_LINE_CHARS:
            topic.error_at(s.pos, f"printed line {k + 1} is longer than {PRINT_LINE_CHARS} characters")
        if "\t" in line:
            topic.error_at(s.pos, f"printed line {k + 1} holds a TAB (its width depends on the edited file)")
        if column - 1 + len(shown) > window.width - 1:
            topic.errors.append(f"topic {topic.letter}, line {topic.line_of(s.pos) + k}: printed line is "
                                f"{column - 1 + len(shown)} columns wide, the window leaves {window.width - 1}")
        if line.strip() == "'":
            topic.errors.append(f"topic {topic.letter}, line {topic.line_of(s.pos) + k}: a remark inside "
                                "printed text prints its quote")
        if re.match(r"j.:", line) and k > 0:
            topic.errors.append(f"topic {topic.letter}, line {topic.line_of(s.pos) + k}: a printed line "
                                "that begins like a label line misleads F1")
    if s.args[0] < 1 or s.args[1] < 1 or s.args[1] + len(s.lines) > window.height:
        topic.error_at(s.pos, f"the text of {len(s.lines)} lines from row {s.args[1]} does not fit the "
                              f"{window.height} rows of its window without scrolling")


# --------------------------------------------------------------------- F1


def instruction_words(source_dir):
    """The names of the four lists of the instruction table."""
    source = open(os.path.join(source_dir, "src", "compiler", "names", "instruction_table.cc"), encoding="utf-8").read()
    words = []
    for table in ("kStatementForms", "kTargetForms", "kSourceForms", "kKeywords"):
        block = re.search(table + r"\[\] = \{(.*?)\};", source, re.S).group(1)
        entries = re.findall(r'"([^"]*)"', block)
        assert entries, table
        words += [entry.split(",")[0] for entry in entries]
    return list(dict.fromkeys(words))


def extra_words(source_dir, errors):
    sources = ""
    for root, _, names in os.walk(os.path.join(source_dir, "src", "compiler")):
        for name in names:
            if name.endswith(".cc"):
                sources += open(os.path.join(root, name), encoding="utf-8").read()
    for word in EXTRA_WORDS:
        if '"' + word not in sources:
            errors.append(f"the compiler no longer knows the keyword {word}; drop it from the checker")
    return EXTRA_WORDS


def f1_search_word(name):
    """The text F1 searches when the cursor stands on `name` in a program."""
    word = name
    for i, ch in enumerate(name):
        if ch in WORD_BREAKS:
            word = name[:i]
            break
    if word[:1] in SPECIALS:
        return MARK + word[0]
    if word in ("B", "W"):
        return MARK + word + "("
    if len(word) < 2:
        return None
    return MARK + word


def f1_start(topic, match):
    """The start position of F1: back to a line that begins with j, a character and a colon."""
    text = topic.text
    pos = match
    while pos > 1:
        if text[pos - 1] == "\r" and text[pos] == "j" and text[pos + 2:pos + 3] == ":":
            return pos
        pos -= 1
    return 0


def check_f1(topics, statements, words, table_words, errors):
    upper = {letter: upper_no_accent(topic.text) for letter, topic in topics.items()}
    for word in words:
        search = f1_search_word(word)
        if search is None:
            errors.append(f"F1 cannot look up {word}")
            continue
        found = None
        for letter in "KI":
            at = upper[letter].find(search)
            if at >= 0:
                found = (letter, at)
                break
        if found is None:
            errors.append(f"F1 on {word} finds no mark {search}")
            continue
        letter, at = found
        topic = topics[letter]
        if word in table_words and letter != "I":
            errors.append(f"F1 on {word} stops at {search} in topic K (line {topic.line_of(at)}), "
                          "before the instruction's own page in topic I")
        after = upper[letter][at + len(search):at + len(search) + 1]
        if search[1] not in SPECIALS and len(search) > 2 and search[-1] != "(" and after in NAME_CHARS:
            errors.append(f"F1 on {word} stops at a mark for a longer word (topic {letter}, line "
                          f"{topic.line_of(at)}); put the mark {search} first")
        start = f1_start(topic, at)
        page = [s for s in statements[letter] if s.pos >= start]
        first = next((s for s in page if s.letter != "j"), None)
        owner = [s for s in statements[letter] if s.letter == "p" and s.pos < at]
        windows_before = [s for s in statements[letter] if s.letter == "w" and s.pos < at]
        if first is None or first.letter != "w" or not owner or \
                not windows_before or windows_before[-1] is not first or owner[-1].pos < first.pos:
            errors.append(f"F1 on {word} (topic {letter}, line {topic.line_of(at)}) does not start at the "
                          "page that explains it: the page must begin with a line j0: and draw its window")


# --------------------------------------------------------------- examples


def examples(topic, statements):
    """The example programs of every printed page: (line, [files], program)."""
    found = []
    for s in statements:
        if s.letter != "p":
            continue
        blocks, block = [], None
        for k, line in enumerate(s.lines):
            shown = printed(line)
            if shown.startswith(EXAMPLE):
                if block is None:
                    block = (topic.line_of(s.pos) + k, [])
                    blocks.append(block)
                block[1].append(shown[len(EXAMPLE):].rstrip())
            else:
                block = None
        files = {}
        for line, program in blocks:
            if program[0].startswith(INCLUDED_FILE):
                files[program[0][len(INCLUDED_FILE):].strip()] = program
        for line, program in blocks:
            if not program[0].startswith(INCLUDED_FILE):
                found.append((line, files, program))
    return found


def compile_examples(topics, statements, compiler, table_words, errors):
    count, used = 0, set()
    for letter in TOPICS:
        if letter not in topics:
            continue
        for line, files, program in examples(topics[letter], statements[letter]):
            count += 1
            upper = upper_no_accent("\n".join(program))
            for word in table_words:
                pattern = r"(?<![A-Z0-9_#])" + re.escape(word) + ("" if word.endswith("(") else r"(?![A-Z0-9_#])")
                if re.search(pattern, upper):
                    used.add(word)
            with tempfile.TemporaryDirectory() as directory:
                for name, lines in files.items():
                    with open(os.path.join(directory, name), "wb") as out:
                        out.write("".join(l + "\r\n" for l in lines).encode("cp852"))
                with open(os.path.join(directory, "PRIKLAD.TVX"), "wb") as out:
                    out.write("".join(l + "\r\n" for l in program).encode("cp852"))
                run = subprocess.run([compiler, "--compile", "PRIKLAD.TVX"], cwd=directory, capture_output=True)
                if run.returncode != 0:
                    message = (run.stderr or run.stdout).decode("utf-8", "replace").strip()
                    errors.append(f"topic {letter}, line {line}: the example does not compile: {message}")
    for word in table_words:
        if word not in used:
            errors.append(f"no example program uses {word}")
    return count


# ------------------------------------------------------------------ render


def render(topic, statements):
    """Every page as the screen shows it (frames, titles, printed text, buttons)."""
    out = []
    screen = None
    window = None

    def put(x, y, text):
        for i, ch in enumerate(text):
            if 0 <= y - 1 < 25 and 0 <= x - 1 + i < 80:
                screen[y - 1][x - 1 + i] = ch

    def flush():
        if screen:
            out.append("\n".join("".join(row) for row in screen))

    for s in statements:
        a = s.args
        if s.letter == "w":
            flush()
            screen = [[" "] * 80 for _ in range(25)]
            x1, y1, x2, y2 = a[:4]
            title = s.fields[4]
            top = "╔══" + (" " + title + " " if title else "")
            top += "═" * max(0, x2 - (x1 - 1) - len(top) + 1)
            put(x1 - 1, y1 - 1, top[:x2 - x1 + 2] + "╗")
            for y in range(y1, y2 + 1):
                put(x1 - 1, y, "║")
                put(x2 + 1, y, "║")
            put(x1 - 1, y2 + 1, "╚" + "═" * (x2 - x1 + 1) + "╝")
            put(1, 25, " ESC: ukončení")
            window = Window(x1, y1, x2, y2)
        elif screen is None or window is None:
            continue
        elif s.letter == "p":
            for k, line in enumerate(s.lines):
                column = a[0] if k == 0 else 1
                put(window.x1 + column - 1, window.y1 + a[1] - 1 + k, printed(line))
        elif s.letter == "b":
            put(window.x1 + a[0] - 1, window.y1 + a[1] - 1, "[" + s.fields[2] + "]")
        elif s.letter in "iv":
            put(window.x1 + a[0] - 1, window.y1 + a[1] - 1, "_____")
        elif s.letter == "n":
            put(a[0], a[1], "[ " + s.fields[2] + " ]")
    flush()
    return out


# --------------------------------------------------------------- the file


def check_file(data, source_text, source_dir, compiler, render_pages=False, words=None):
    """All checks; `words` (table words, further keywords) replaces the compiler's lists in the self-test."""
    errors = []
    table = code_page(source_dir)
    text = "".join(table[b] for b in data)
    if source_text is not None and text.replace("\r\n", "\n") != "\n".join(source_text.splitlines()) + "\n":
        errors.append("tovak.hlp is not the CP852 form of its source (rebuild it)")
    lines = file_lines(text)
    for number, line in enumerate(lines, 1):
        if len(line) > LINE_CHARS:
            errors.append(f"line {number} has {len(line)} characters, at most {LINE_CHARS} are read")
    topics, topic_errors = split_topics(lines)
    errors += topic_errors
    statements = {}
    for letter, topic in topics.items():
        statements[letter] = read_statements(topic)
        check_topic(topic, statements[letter])
    if words is None:
        words = (instruction_words(source_dir), extra_words(source_dir, errors))
    table_words = words[0]
    words = table_words + words[1] + list(SPECIALS)
    if all(letter in topics for letter in "KI"):
        check_f1(topics, statements, words, table_words, errors)
    count = 0
    if compiler:
        count = compile_examples(topics, statements, compiler, table_words, errors)
    for topic in topics.values():
        errors += topic.errors
    if render_pages:
        for letter in TOPICS:
            if letter in topics:
                for page in render(topics[letter], statements[letter]):
                    print(f"---- topic {letter}\n{page}")
    summary = {letter: (len(t.text),
                        max((s.number for s in statements[letter] if s.number), default=0),
                        sum(1 for s in statements[letter] if s.letter == "j"),
                        sum(1 for s in statements[letter] if s.letter == "w"))
               for letter, t in topics.items()}
    return errors, summary, count


# --------------------------------------------------------------- self-test


def self_test(compiler):
    """The checker must see the faults it is there for."""
    good = ("■-I\r\n"
            "j1:w 2,2,79,23,Obsah\r\n"
            "p 1,1, Obsah■\r\n"
            "r:f #13,j2\r\n"
            "j0:j2:w 2,2,79,23,Skoky\r\n"
            "p 1,1, űGOTO návěští\r\n"
            " │ X:GOTO X■\r\n"
            "r:f #1,j1\r\n"
            "■-K\r\n"
            "j0:w 2,2,79,23,Znaky\r\n"
            "p 1,1, ű# ű@ ű% ű$ ű! ű?■\r\n"
            "r\r\n"
            "■-E\r\n"
            "w 2,2,79,23,Editor\r\n"
            "p 1,1, Editor■\r\n"
            "r\r\n")
    faults = [
        ("a missing jump label", good.replace("f #1,j1", "f #1,j7"), "label j7 does not exist"),
        ("a printed line too wide", good.replace(" Obsah■", " " + "x" * 80 + "■"), "columns wide"),
        ("a page too long", good.replace(" Obsah■", " a\r\n" * 22 + "a■"), "without scrolling"),
        ("a window off the screen", good.replace("79,23,Skoky", "79,24,Skoky"), "above the status line"),
        ("a mark missing", good.replace("űGOTO", "GOTO"), "F1 on GOTO finds no mark"),
        ("a mark for a longer word first", good.replace("ű# ", "űGOTOX ű# ").replace("■-K", "■-K"),
         "a mark for a longer word"),
        ("a page F1 cannot start", good.replace("j0:j2:w", "j12:w").replace("j2", "j12"), "does not start at the page"),
        ("an unreachable page", good.replace("r:f #13,j2", "r:g j1"), "cannot be reached"),
        ("a page drawn after a key read without its window",
         good.replace("j0:j2:w 2,2,79,23,Skoky\r\np", "j0:w 2,2,79,23,Skoky\r\nj2:p"), "in another window"),
        ("an example that fails", good.replace("X:GOTO X", "GOTO NIKAM"), "does not compile"),
        ("text lost to the remark cut", good.replace(" Obsah■", " Don't■"), "remark cut"),
        ("a topic missing", good.split("■-E")[0], "topic E is missing"),
        ("a line too long", good.replace(" Obsah■", " " + "x" * 260 + "■"), "at most 255"),
    ]
    failures = []
    table = code_page(ROOT)
    for name, text, expected in [("the good file", good, None)] + faults:
        data = bytes(table.index(ch) for ch in text)
        errors, _, _ = check_file(data, None, ROOT, compiler, words=(["GOTO"], []))
        if expected is None:
            if errors:
                failures.append(f"{name}: unexpected {errors}")
        elif not any(expected in e for e in errors):
            failures.append(f"{name}: no error with {expected!r} in {errors}")
    for failure in failures:
        print(failure)
    print("self-test:", "failed" if failures else "passed")
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--help-file")
    parser.add_argument("--source")
    parser.add_argument("--compiler")
    parser.add_argument("--source-dir", default=ROOT)
    parser.add_argument("--render", action="store_true")
    parser.add_argument("--self-test", action="store_true")
    options = parser.parse_args()
    compiler = os.path.abspath(options.compiler) if options.compiler else None
    if options.self_test:
        if not compiler:
            parser.error("--self-test needs --compiler")
        return self_test(compiler)
    if not options.help_file:
        parser.error("--help-file is needed")
    data = open(options.help_file, "rb").read()
    source = open(options.source, encoding="utf-8").read() if options.source else None
    errors, summary, count = check_file(data, source, options.source_dir, compiler, options.render)
    for error in errors:
        print(error)
    for letter, (size, numbered, labels, pages) in sorted(summary.items()):
        print(f"topic {letter}: {size} of {TOPIC_BYTES} bytes, {numbered} numbered statements, "
              f"{labels} of {MAX_LABELS} labels, {pages} pages")
    print(f"{count} example programs compiled" if options.compiler else "examples not compiled")
    print("help file:", "FAILED" if errors else "ok")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
