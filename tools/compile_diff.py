"""Differential check of two builds of the headless compile.

Compiles many sources with `OLD --compile` and `NEW --compile`, each in a
fresh directory, and reports every source for which the two differ in
stdout, stderr, exit code or any file left in the directory. The sources are
the files given on the command line plus random programs made of the lines
that the compiler tests compile (string literals of tests/compiler): mostly
lines that OLD compiles on their own, some that it refuses, mixed with
sections, stepping marks, includes and random damage.

    python3 tools/compile_diff.py OLD NEW [--count N] [--seed S] [FILE...]
"""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INCLUDED = {"SMALL.TVX": b"@SMALLC=5\r\nZ=SMALLC\r\n", "SUB.TVX": b"SUBL:\r\nX=X+1\r\nRETURN\r\n"}
EXTRA_LINES = ["BEGIN", "END", "!", "!3", "!60", "INCLUDE SMALL.TVX", "INCLUDE SUB.TVX", "ORG 117", "ORG 300",
               "TEMPADR 400", "SAVECODE 255", "SAVECODE 8", "GOSUB SUBL", "CALLED:", "GOSUB CALLED", "GOTO CALLED",
               "X=1", "Y=X+2", "DATA 1,2,3", "FILL 3,7", "L1:", "GOTO L1", "@K=4", "Z=K*2"]


def test_lines():
    lines = set()
    for name in os.listdir(os.path.join(ROOT, "tests", "compiler")):
        if not name.endswith(".cc"):
            continue
        text = open(os.path.join(ROOT, "tests", "compiler", name), encoding="utf-8").read()
        for literal in re.findall(r'"((?:[^"\\\n]|\\.)*)"', text):
            try:
                literal = literal.encode("latin-1", "backslashreplace").decode("unicode_escape")
            except (UnicodeDecodeError, UnicodeEncodeError):
                continue
            for line in literal.split("\n"):
                if line.strip() and len(line) < 200:
                    lines.add(line)
    return sorted(lines)


def damage(line, rng):
    if not line or rng.random() > 0.03:
        return line
    i = rng.randrange(len(line) + 1)
    choice = rng.random()
    if choice < 0.4:
        return line[:i] + line[i + 1:]
    if choice < 0.8:
        return line[:i] + rng.choice("=+-*/(),:;\"'#$@! ABCXYZ0129") + line[i:]
    return line[:i]


def split_pool(binary, lines, scratch):
    """The lines that compile behind two assignments, and the others."""
    good, bad = [], []
    for k, line in enumerate(lines):
        source = ("X=0\r\nY=0\r\n" + line + "\r\n").encode("cp852", "replace")
        returncode = run(binary, source, os.path.join(scratch, f"pool-{k}"))[0]
        shutil.rmtree(os.path.join(scratch, f"pool-{k}"))
        (good if returncode == 0 else bad).append(line)
    return good, bad


def program(good, bad, rng):
    lines = ["X=0", "Y=0"]
    for _ in range(rng.randint(1, 60)):
        choice = rng.random()
        if choice < 0.05:
            lines += ["BEGIN", f"S{len(lines)}:", "X=X+1", "RETURN", "END", f"GOSUB S{len(lines)}"]
        elif choice < 0.07:
            lines.append(rng.choice(bad))
        elif choice < 0.2:
            lines.append(rng.choice(EXTRA_LINES))
        else:
            lines.append(damage(rng.choice(good), rng))
    text = "\r\n".join(lines) + "\r\n"
    return text.encode("cp852", "replace")


def run(binary, source, work):
    os.makedirs(work)
    for name, data in INCLUDED.items():
        open(os.path.join(work, name), "wb").write(data)
    open(os.path.join(work, "P.TVX"), "wb").write(source)
    result = subprocess.run([binary, "--compile", "P.TVX"], cwd=work, capture_output=True, timeout=20)
    files = {name: open(os.path.join(work, name), "rb").read() for name in sorted(os.listdir(work))}
    return result.returncode, result.stdout, result.stderr, files


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--count", type=int, default=500)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("files", nargs="*")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    scratch = tempfile.mkdtemp(prefix="tovak-diff-")
    good, bad = split_pool(os.path.abspath(args.old), test_lines(), scratch)
    sources = [(path, open(path, "rb").read()) for path in args.files]
    sources += [(f"random #{k}", program(good, bad, rng)) for k in range(args.count)]
    differing = 0
    outcomes = {}
    try:
        for k, (label, source) in enumerate(sources):
            old = run(os.path.abspath(args.old), source, os.path.join(scratch, f"{k}-old"))
            new = run(os.path.abspath(args.new), source, os.path.join(scratch, f"{k}-new"))
            outcomes[old[0]] = outcomes.get(old[0], 0) + 1
            if old != new:
                differing += 1
                keep = os.path.join(scratch, f"{k}.tvx")
                open(keep, "wb").write(source)
                print(f"DIFFERS: {label} (kept as {keep})")
            else:
                shutil.rmtree(os.path.join(scratch, f"{k}-old"))
                shutil.rmtree(os.path.join(scratch, f"{k}-new"))
    finally:
        if differing == 0:
            shutil.rmtree(scratch, ignore_errors=True)
    print(f"{len(sources)} sources, exit codes {dict(sorted(outcomes.items()))}, {differing} differing")
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
