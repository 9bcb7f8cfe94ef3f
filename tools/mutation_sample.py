"""A sample of small faults put into src/, to see which ones the tests miss.

Draws COUNT lines of code at random over src/ (each line that has a
mutation equally likely, so a folder weighs as much as its code), gives each
one plausible mutation (a comparison flipped or widened, a constant off by
one, a condition inverted, a statement dropped, an early return), builds each
mutant in a copy of the tree and runs the tests there (all but the e2e and
slow labels unless --e2e), then prints per folder how many the tests caught
and lists the survivors. The working tree is never touched: the copies live
under --work (a fresh temporary directory unless given; a given one is kept
and reused, its copies brought up to date first).

    python3 tools/mutation_sample.py [--seed S] [--count N] [--jobs J] [--work DIR]
    python3 tools/mutation_sample.py --self-test

A mutant that does not compile is counted apart; so is one listed in
EQUIVALENT, where a reader judged that it cannot change what the program
does. The output is a flashlight for missing tests, not a gate: it sets no
threshold.
"""
import argparse
import concurrent.futures
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# (file, the line as written, the mutation as printed) of mutants a reader
# judged unable to change behaviour; a comment says why.
EQUIVALENT = {
    # The progress display gives the whole screen back as the window when it ends.
    ("src/app/module_commands.cc", "fullScreenWindow(ui_);", "`fullScreenWindow(ui_);` dropped"),
    # Every byte's text is given its length when the table is made.
    ("src/compiler/shared/code_image.h", "std::uint8_t size = 0;", "`0` -> `1`"),
    # The line is read again only behind the statement, where a ';' put one
    # place early inside PRINT's own columns changes nothing.
    ("src/compiler/io_statements.cc", "ctx.lines.line.insert(statement.startColumn + pos - 2, \";\");", "`2` -> `3`"),
    # Every failure sets the column as it is reported, and only a failure reads it.
    ("src/compiler/compile_driver.cc", "ctx.errorColumn = 0;", "`ctx.errorColumn = 0;` dropped"),
    # #B reaches the front of the list here only as a plain #B (behind a
    # push NOT #B has become N), and a plain #B emits nothing, kept or not.
    ("src/compiler/expr/codegen.cc", "if (!t_[0].complement) erase(0);", "`0` -> `1`"),
    # A mark is followed at once by the byte whose emission placed it, so a
    # label never finds the mark as the last byte, raised flag or not.
    ("src/compiler/names/names.cc", "ctx.code.trace.markPlaced = false;", "`ctx.code.trace.markPlaced = false;` dropped"),
    # The end it then records again comes after the line's last statement,
    # where no statement reads it.
    ("src/compiler/line_preprocessor.cc", "separator = true;", "`separator = true;` dropped"),
    # Behind the flush the statement's own bytes are all held back, so its
    # listing line shows no address and nothing reads it; a label line ahead
    # of it has flushed the display already, so no label is pending either.
    ("src/compiler/io_statements.cc", "startListingEntry(ctx);", "`startListingEntry(ctx);` dropped"),
    # Only sections that BEGIN opened are read, and BEGIN sets the end to 0.
    ("src/compiler/names/names.h", "std::uint16_t lastLine = 0;           // SourceLine of END; 0 while open",
     "`0` -> `1`"),
    # Every way on from a search sets the whole screen before it draws: the
    # message when nothing is found, the text drawn for the offered
    # replacement, the editor's redraw otherwise.
    ("src/editor/search.cc", "fullScreenWindow(ui);", "`fullScreenWindow(ui);` dropped"),
    # The move up leaves the last entry without a name, and the numbers of an
    # entry without a name are never read.
    ("src/editor/file_commands.cc", "entries.back() = {};", "`entries.back() = {};` dropped"),
    # Every block of a plan is given its start; one left at its defaults has
    # end 0 and is passed over.
    ("src/link/download.h", "std::uint16_t start = 0;", "`0` -> `1`"),
    # The field is always 1 to 4, and each of them sets the key.
    ("src/link/layout_dialog.cc", "std::uint8_t key = 0;", "`0` -> `1`"),
    # The status is only compared, never shown or sent as a number.
    ("src/link/packets.h",
     "kNoAnswer = 2,       // the line did not fall quiet, or no answer within the exchange's 50 ticks", "`2` -> `3`"),
    # The scan code is read only behind a code 0, which always sets it.
    ("src/link/key_read.h", "std::uint8_t scanCode = 0;  // for code 0", "`0` -> `1`"),
    # Every stepping point is made with its address.
    ("src/link/stepping.h", "std::uint16_t address = 0;  // of the point's trace mark in the module's memory",
     "`0` -> `1`"),
    # Every event the decoder makes is given its flags; the terminal reads
    # its default-made last key only for the keypad and paste marks.
    ("src/platform/key_decoder.h", "std::uint8_t shift = 0;  // PC shift flags that came with the event", "`0` -> `1`"),
    # A lead byte from C2 on already makes a code of 0x80 or more.
    ("src/platform/cp852.cc", "smallest = 0x80;", "`smallest = 0x80;` dropped"),
    # The wake descriptor is only tested for being negative, and poll and read
    # pass over any negative one alike.
    ("src/platform/tty.cc", "int wakeRead = -1;", "`1` -> `2`"),
    # Every element is an int, so any one of them gives the size.
    ("src/platform/tty.cc", "constexpr int kHandledCount = sizeof kHandledSignals / sizeof kHandledSignals[0];",
     "`0` -> `1`"),
}

FLIPPED = {"<": ">=", ">": "<=", "<=": ">", ">=": "<", "==": "!=", "!=": "=="}
WIDENED = {"<": "<=", ">": ">=", "<=": "<", ">=": ">"}
# clang-format puts blanks around binary operators and none inside template
# brackets, shifts or arrows, so a blank on each side marks a comparison.
COMPARISON = re.compile(r"(?<= )(<=|>=|==|!=|<|>)(?= )")
CONSTANT = re.compile(r"(?<![\w.'])(0[xX][0-9a-fA-F]+|\d+)(?=[uUlL]*(?![\w.']))")
CONDITION = re.compile(r"\b(if|while) \(")
ASSIGNMENT = re.compile(r"^[\w.\[\]()*:>-]+ (=|\+=|-=|\*=|/=|%=|&=|\|=|\^=|<<=|>>=) ")
STEP = re.compile(r"^((\+\+|--)[\w.\[\]>-]+|[\w.\[\]>-]+(\+\+|--));$")
CALL = re.compile(r"^[\w.:\[\]>-]+\(.*\);$")
GUARDED_RETURN = re.compile(r"^(\s*)if \((.*)\) (return\b.*;)$")
JUMP = re.compile(r"^(break|continue);$")
FUNCTION = re.compile(r"^(?!namespace\b|struct\b|class\b|enum\b|using\b|template\b|static_assert\b)([\w:<>,*& ]*?)\s*[\w:~]+\(")


def masked_lines(lines):
    """The lines with comments and the insides of literals blanked, so
    that only code is matched."""
    out, in_comment = [], False
    for line in lines:
        chars, i = list(line), 0
        while i < len(line):
            if in_comment:
                end = line.find("*/", i)
                stop = len(line) if end < 0 else end + 2
                chars[i:stop] = " " * (stop - i)
                in_comment, i = end < 0, stop
            elif line.startswith("//", i):
                chars[i:] = " " * (len(line) - i)
                break
            elif line.startswith("/*", i):
                in_comment = True
            elif line[i] in "\"'" and not (line[i] == "'" and i > 0 and line[i - 1].isalnum()):
                quote, j = line[i], i + 1
                while j < len(line) and line[j] != quote:
                    j += 2 if line[j] == "\\" else 1
                chars[i + 1:j] = " " * (min(j, len(line)) - i - 1)
                i = j + 1
            else:
                i += 1
        out.append("".join(chars))
    return out


def balanced(code):
    return code.count("(") == code.count(")") and code.count("[") == code.count("]")


def statement_start(masked, n):
    """Whether line n begins a statement: the code before it ends one."""
    for k in range(n - 1, -1, -1):
        before = masked[k].strip()
        if before:
            return before[-1] in ";{}" or before.endswith(":") and not before.endswith("::")
    return False


def enclosing_return(masked, n):
    """What an early return in line n returns, from the function that the
    nearest header at column 0 above it opens; None outside one."""
    for k in range(n - 1, -1, -1):
        line = masked[k]
        if line.startswith("}"):
            return None
        if not line.strip() or line[0] in " #/":
            continue
        head = FUNCTION.match(line)
        if not head:
            return None
        kind = head.group(1).split()
        return "return;" if not kind or kind[-1] == "void" else "return {};"
    return None


def mutations(lines, masked, n):
    """Every mutation of line n, as (operator, new line, what changed);
    masked holds the lines as masked_lines gives them."""
    line, code = lines[n], masked[n]
    body = code.strip()
    # Asserts are compiled out of the builds the tests run.
    if not body or body.startswith("#") or re.search(r"\b(static_)?assert\(", body):
        return []
    found = []
    for m in COMPARISON.finditer(code):
        op = m.group(1)
        for table, kind in ((FLIPPED, "flipped"), (WIDENED, "widened" if len(op) == 1 else "narrowed")):
            if op in table:
                new = line[:m.start()] + table[op] + line[m.end():]
                found.append(("comparison", new, f"`{op}` -> `{table[op]}` ({kind})"))
    pure_virtual = re.search(r"\) (const )?= 0;$", body)
    for m in CONSTANT.finditer("" if pure_virtual else code):
        text = m.group(1)
        hexadecimal, octal = text[:2] in ("0x", "0X"), len(text) > 1 and text.isdigit() and text[0] == "0"
        value = int(text, 8 if octal else 0)
        for delta in (1, -1):
            if value + delta < 0:
                continue
            shown = (f"{text[:2]}{value + delta:X}" if hexadecimal else f"0{value + delta:o}" if octal
                     else str(value + delta))
            new = line[:m.start()] + shown + line[m.end():]
            found.append(("constant", new, f"`{text}` -> `{shown}`"))
    for m in CONDITION.finditer(code):
        depth, i = 1, m.end()
        while i < len(code) and depth:
            depth += {"(": 1, ")": -1}.get(code[i], 0)
            i += 1
        if not depth:
            # An if with an initialiser inverts what follows it.
            start = m.end() + code[m.end():i - 1].rfind(";") + 1
            start += len(line[start:]) - len(line[start:].lstrip())
            cond = line[m.end():i - 1]
            new = line[:start] + "!(" + line[start:i - 1] + ")" + line[i - 1:]
            found.append(("condition", new, f"`{m.group(1)} ({cond})` inverted"))
    starts = statement_start(masked, n)
    indent = line[:len(line) - len(line.lstrip())]
    shown = line[len(indent):len(indent) + len(body)]
    if starts and balanced(body) and (ASSIGNMENT.match(body) or STEP.match(body) or CALL.match(body)
                                      or JUMP.match(body)):
        found.append(("dropped", indent + "{}" + line[len(indent) + len(body):], f"`{shown}` dropped"))
    guarded = GUARDED_RETURN.match(line)
    if guarded and balanced(guarded.group(2)) and ";" not in guarded.group(2):
        found.append(("return", guarded.group(1) + guarded.group(3), f"`if ({guarded.group(2)})` dropped before `return`"))
    elif indent and n > 0 and masked[n - 1].endswith("{") and not masked[n - 1].startswith(" ") \
            and not body.startswith("return"):
        result = enclosing_return(masked, n)
        if result:
            found.append(("return", indent + result + " " + line[len(indent):], f"`{result}` before `{shown}`"))
    return found


def source_files(root):
    names = []
    for folder, _, files in os.walk(os.path.join(root, "src")):
        # The fakes the tests run on are not the program.
        if not folder.endswith(os.path.join("platform", "testing")):
            names += [os.path.relpath(os.path.join(folder, f), root) for f in files if f.endswith((".cc", ".h"))]
    return sorted(names)


def draw(root, seed, count):
    """COUNT mutants: (file, line index, original, new, what changed)."""
    rng = random.Random(seed)
    places = []
    texts, masked = {}, {}
    for name in source_files(root):
        with open(os.path.join(root, name), encoding="utf-8") as f:
            texts[name] = f.read().split("\n")
        masked[name] = masked_lines(texts[name])
        places += [(name, n) for n in range(len(texts[name])) if mutations(texts[name], masked[name], n)]
    chosen = []
    for name, n in sorted(rng.sample(places, min(count, len(places)))):
        found = mutations(texts[name], masked[name], n)
        operator = rng.choice(sorted({op for op, _, _ in found}))
        _, new, what = rng.choice([m for m in found if m[0] == operator])
        chosen.append((name, n, texts[name][n], new, what))
    return chosen


def tracked_files(root):
    out = subprocess.run(["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard"], cwd=root,
                         check=True, capture_output=True).stdout
    return [name for name in out.decode().split("\0") if name and os.path.isfile(os.path.join(root, name))]


def sync_copy(root, copy):
    """Brings a copy's files to the tree's, rewriting only those that
    differ so that its build stays incremental."""
    wanted = set(tracked_files(root))
    for name in wanted:
        source, target = os.path.join(root, name), os.path.join(copy, name)
        with open(source, "rb") as f:
            data = f.read()
        if os.path.exists(target):
            with open(target, "rb") as f:
                if f.read() == data:
                    continue
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as f:
            f.write(data)
        shutil.copymode(source, target)
    for folder, dirs, files in os.walk(copy):
        if folder == copy:
            dirs[:] = [d for d in dirs if d not in ("build", ".git")]
        for f in files:
            name = os.path.relpath(os.path.join(folder, f), copy)
            if name not in wanted:
                os.remove(os.path.join(folder, f))


class Copy:
    """A copy of the tree with its own build, that runs one mutant at a time."""

    def __init__(self, path, threads, args):
        self.path, self.threads, self.args = path, threads, args
        self.build = os.path.join(path, "build")

    def prepare(self, root):
        sync_copy(root, self.path)
        if not os.path.exists(os.path.join(self.build, "build.ninja")):
            subprocess.run(["cmake", "-S", self.path, "-B", self.build, "-G", "Ninja",
                            "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -DNDEBUG"],
                           check=True, capture_output=True)
        if not self.compiles():
            sys.exit(f"the unchanged tree does not build in {self.path}")
        if self.tests_fail():
            sys.exit(f"the unchanged tree fails its tests in {self.path}")

    def compiles(self):
        return subprocess.run(["ninja", "-C", self.build, f"-j{self.threads}"], capture_output=True).returncode == 0

    def tests_fail(self):
        # The tool's own self-test reads the lines of src/ that it excludes.
        # The layout check asks git for the files, which a copy has not, and
        # would count a mutant laid out otherwise as caught.
        command = ["ctest", f"-j{self.threads}", "--stop-on-failure", "--timeout", str(self.args.test_timeout),
                   "-E", "^(mutation_sample_operators|source_layout)$"]
        if not self.args.e2e:
            command += ["-LE", "e2e|slow"]
        try:
            return subprocess.run(command, cwd=self.build, capture_output=True,
                                  timeout=self.args.run_timeout).returncode != 0
        except subprocess.TimeoutExpired:
            return True

    def run(self, mutant):
        name, n, original, new, _ = mutant
        path = os.path.join(self.path, name)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        lines = text.split("\n")
        assert lines[n] == original
        lines[n] = new
        try:
            with open(path, "w", encoding="utf-8") as f:
                f.write("\n".join(lines))
            if not self.compiles():
                return "not compiled"
            return "caught" if self.tests_fail() else "survived"
        finally:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)


def folder_of(name):
    parts = name.split("/")
    return "/".join(parts[:2]) if len(parts) > 2 else parts[0]


def report(seed, chosen, results):
    print(f"seed {seed}: {len(chosen)} mutants")
    print(f"{'folder':<16} caught/total")
    folders = sorted({folder_of(m[0]) for m in chosen})
    for folder in folders:
        own = [r for m, r in zip(chosen, results) if folder_of(m[0]) == folder]
        counted = [r for r in own if r in ("caught", "survived")]
        print(f"{folder:<16} {counted.count('caught'):>3}/{len(counted):<3}")
    counted = [r for r in results if r in ("caught", "survived")]
    print(f"{'all':<16} {counted.count('caught'):>3}/{len(counted):<3}")
    for label, kind in (("survived", "survived"), ("did not compile", "not compiled"),
                        ("judged equivalent", "equivalent")):
        listed = [m for m, r in zip(chosen, results) if r == kind]
        if listed:
            print(f"\n{label} ({len(listed)}):")
            for name, n, original, _, what in listed:
                print(f"  {name}:{n + 1}: {what}\n      {original.strip()}")


def sample(args):
    seed = args.seed if args.seed is not None else int(time.time())
    chosen = draw(ROOT, seed, args.count)
    results = ["equivalent" if (m[0], m[2].strip(), m[4]) in EQUIVALENT else None for m in chosen]
    work = args.work or tempfile.mkdtemp(prefix="tovak-mutants-")
    # A killed run still removes its copies.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    threads = max(1, (os.cpu_count() or 1) // args.jobs)
    copies = [Copy(os.path.join(work, f"copy{i}"), threads, args) for i in range(args.jobs)]
    try:
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            list(pool.map(lambda c: c.prepare(ROOT), copies))
            free = list(copies)
            pending = {}
            todo = [i for i, r in enumerate(results) if r is None]
            done = 0
            while todo or pending:
                while todo and free:
                    i, copy = todo.pop(0), free.pop()
                    pending[pool.submit(copy.run, chosen[i])] = (i, copy)
                finished, _ = concurrent.futures.wait(pending, return_when=concurrent.futures.FIRST_COMPLETED)
                for future in finished:
                    i, copy = pending.pop(future)
                    results[i] = future.result()
                    free.append(copy)
                    done += 1
                    name, n, _, _, what = chosen[i]
                    print(f"[{done}] {results[i]}: {name}:{n + 1}: {what}", file=sys.stderr, flush=True)
    finally:
        if not args.work:
            shutil.rmtree(work, ignore_errors=True)
    report(seed, chosen, results)


SELF_TEST = [
    # (line, the mutations it must offer)
    ("  if (a < b) x = 1;", {"`<` -> `>=` (flipped)", "`<` -> `<=` (widened)", "`1` -> `2`", "`1` -> `0`",
                             "`if (a < b)` inverted", "`return;` before `if (a < b) x = 1;`"}),
    ("  while (n >= 0x10) {", {"`>=` -> `<` (flipped)", "`>=` -> `>` (narrowed)", "`0x10` -> `0x11`",
                               "`0x10` -> `0xF`", "`while (n >= 0x10)` inverted",
                               "`return;` before `while (n >= 0x10) {`"}),
    ("  std::vector<int> v{3u};", {"`3` -> `4`", "`3` -> `2`", "`return;` before `std::vector<int> v{3u};`"}),
    ("  count += 2;  // 1 < 2 here", {"`2` -> `3`", "`2` -> `1`", "`count += 2;` dropped",
                                     "`return;` before `count += 2;`"}),
    ("  emit(\"<= 5\", '<', x.y == z);", {"`==` -> `!=` (flipped)", "`emit(\"<= 5\", '<', x.y == z);` dropped",
                                         "`return;` before `emit(\"<= 5\", '<', x.y == z);`"}),
    ("  if (auto v = get(); !v) return v;", {"`if (auto v = get(); !v)` inverted",
                                             "`return;` before `if (auto v = get(); !v) return v;`"}),
    ("  ++i;", {"`++i;` dropped", "`return;` before `++i;`"}),
    ("  break;", {"`break;` dropped", "`return;` before `break;`"}),
    ("  x = a >> 1.5 + b->c;", {"`x = a >> 1.5 + b->c;` dropped", "`return;` before `x = a >> 1.5 + b->c;`"}),
    ("#include <vector>  // 2", set()),
    ("  mode(0644);", {"`0644` -> `0645`", "`0644` -> `0643`", "`mode(0644);` dropped", "`return;` before `mode(0644);`"}),
    ("  return x == 0 ? 'a' : b;", {"`==` -> `!=` (flipped)", "`0` -> `1`"}),
]


def self_test():
    failures = 0
    for line, expected in SELF_TEST:
        lines = ["void f(int a) {", line, "}"]
        offered = mutations(lines, masked_lines(lines), 1)
        got = {what for _, _, what in offered}
        if got != expected:
            failures += 1
            print(f"{line!r}: offered {sorted(got)}, expected {sorted(expected)}")
        for _, new, what in offered:
            if new == line:
                failures += 1
                print(f"{line!r}: {what} leaves the line as it was")
    # (lines, the line to mutate, the early return it must offer or None for none)
    checks = [
        (["int f() {", "  x = 1;", "}"], 1, "`return {};` before `x = 1;`"),
        (["Foo::Foo() {", "  x = 1;", "}"], 1, "`return;` before `x = 1;`"),
        (["void f() {", "  x = 1;", "  y = 2;"], 2, None),
        (["void f() {", "  x = 1;", "  if (n > f(2)) return false;"], 2, "`if (n > f(2))` dropped before `return`"),
        (["  void f() {", "    x = 1;"], 1, None),
    ]
    for lines, n, expected in checks:
        got = [what for op, _, what in mutations(lines, masked_lines(lines), n) if op == "return"]
        if got != ([expected] if expected else []):
            failures += 1
            print(f"{lines}: offered {got}, expected {expected}")
    for lines in (["int x = f(", "    y);"], ["/* a < b", "   c = 1; */"], ["}", "int g();"],
                  ["struct S {", "  virtual int size() const = 0;"]):
        if mutations(lines, masked_lines(lines), 1):
            failures += 1
            print(f"{lines}: offered mutations of no code")
    # An exclusion that names no mutant of the tree any more excludes nothing.
    for name, original, what in sorted(EQUIVALENT):
        with open(os.path.join(ROOT, name), encoding="utf-8") as f:
            lines = f.read().split("\n")
        masked = masked_lines(lines)
        if not any(lines[n].strip() == original and what in {m[2] for m in mutations(lines, masked, n)}
                   for n in range(len(lines))):
            failures += 1
            print(f"{name}: no mutant {what} of {original!r}")
    first = draw(ROOT, 7, 5)
    if first != draw(ROOT, 7, 5) or len(first) != 5:
        failures += 1
        print("the same seed draws different mutants")
    print("ok" if not failures else f"{failures} failures")
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--seed", type=int, help="the sample's seed (default: the time, printed)")
    parser.add_argument("--count", type=int, default=60, help="how many mutants")
    parser.add_argument("--jobs", type=int, default=3, help="copies building and testing side by side")
    parser.add_argument("--work", help="where the copies are kept and reused (default: a fresh temporary one)")
    parser.add_argument("--e2e", action="store_true", help="run the e2e and slow tests too")
    parser.add_argument("--test-timeout", type=int, default=60, help="seconds for one test")
    parser.add_argument("--run-timeout", type=int, default=600, help="seconds for the tests of one mutant")
    parser.add_argument("--self-test", action="store_true", help="check the mutation operators and exit")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    sample(args)
    return 0


if __name__ == "__main__":
    sys.exit(main())
