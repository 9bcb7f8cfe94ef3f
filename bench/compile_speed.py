"""Speed and memory of the headless compile.

Generates realistic sources of about 10000 and 40000 bytes (labels,
assignments with expressions, IF with comparisons and bit tests, GOTO and
GOSUB, DATA and FILL, PRINT and an INCLUDE of a small file), compiles each
with `tovak --compile` and reports the wall time as a ratio to a trivial
process start measured in the same run (`tovak --version`), plus the peak
memory (maximum resident set size) of the compile.
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

VARIABLES = ["A", "B", "C", "D", "E", "F", "G", "H"]


def generate(target_bytes, seed=1):
    rng = random.Random(seed)
    lines = ["' generated benchmark program", "INCLUDE SMALL.TVX", "@LIMIT=200", "@STEP=3"]
    lines += [f"{name}=0" for name in VARIABLES]  # variables are defined by their first assignment
    label = 0
    size = sum(len(line) + 2 for line in lines)
    while size < target_bytes:
        label += 1
        block = [f"L{label}:"]
        a, b, c = rng.sample(VARIABLES, 3)
        block.append(f"{a}={b}+{c}*{rng.randint(1, 9)}-{rng.randint(0, 50)}")
        block.append(f"{b}=({a}+STEP)/2")
        block.append(f"IF {a}<LIMIT THEN {c}={c}+1")
        block.append(f"IF {b},{rng.randint(0, 7)}=1 THEN GOTO L{label}")
        block.append(f"OUT({rng.randint(0, 7)})={rng.randint(0, 1)}")
        block.append(f"PRINT 0;\"V=\"")
        block.append(f"PRINT 3;{a}")
        if label % 7 == 0:
            block.append(f"GOSUB S{label}")
            block.append(f"GOTO N{label}")
            block.append(f"S{label}:")
            block.append(f"{c}={c} AND 15")
            block.append("RETURN")
            block.append(f"N{label}:")
        if label % 11 == 0:
            block.append(f"GOTO T{label}")
            block.append(f"D{label}:DATA 1,2,3,\"ABC\"")
            block.append(f"F{label}:FILL 4,0")
            block.append(f"T{label}:")
        for line in block:
            size += len(line) + 2
        lines.extend(block)
    text = "\r\n".join(lines) + "\r\n"
    return text[:target_bytes] if len(text) > target_bytes else text


def timed(command, cwd):
    start = time.perf_counter()
    result = subprocess.run(command, cwd=cwd, capture_output=True)
    return time.perf_counter() - start, result


def best_of_interleaved(commands, cwd, rounds):
    """The best time of each command over `rounds` rounds that run every
    command once in turn, so that a machine whose speed drifts (a shared
    virtual machine) slows all of them alike; and each command's last result."""
    best = [None] * len(commands)
    results = [None] * len(commands)
    for _ in range(rounds):
        for k, command in enumerate(commands):
            elapsed, results[k] = timed(command, cwd)
            best[k] = elapsed if best[k] is None else min(best[k], elapsed)
    return best, results


def main():
    binary = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="tovak-bench-")
    try:
        with open(os.path.join(work, "SMALL.TVX"), "wb") as f:
            f.write(b"@SMALLC=5\r\nZ=SMALLC\r\n")
        names = []
        for size in (10000, 40000):
            name = f"B{size}.TVX"
            source = generate(size)
            # Trim a cut last line so the source stays valid.
            source = source[:source.rfind("\r\n") + 2]
            with open(os.path.join(work, name), "wb") as f:
                f.write(source.encode("ascii"))
            names.append((name, len(source)))
        commands = [[binary, "--version"]] + [[binary, "--compile", name] for name, _ in names]
        best, results = best_of_interleaved(commands, work, 30)
        baseline = best[0]
        print(f"process start (tovak --version): {baseline * 1000:.2f} ms")
        for (name, length), elapsed, result in zip(names, best[1:], results[1:]):
            status = "ok" if result.returncode == 0 else f"exit {result.returncode}: " + result.stderr.decode(
                "utf-8", "replace").strip()
            # GNU time reports the compile's own peak; the rusage of a child
            # forked from this interpreter would count the interpreter too.
            measured = subprocess.run(["/usr/bin/time", "-f", "%M", binary, "--compile", name], cwd=work,
                                      capture_output=True, text=True)
            peak_kb = int(measured.stderr.strip().splitlines()[-1])
            print(f"compile {length} bytes: {elapsed * 1000:.2f} ms = {elapsed / baseline:.2f}x process start "
                  f"(goal < 3x for 40000), peak RSS {peak_kb / 1024:.1f} MB (goal < 10 MB) [{status}]")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
