#!/usr/bin/env python3
"""Checks that the C++ sources of the tree follow .clang-format.

Every .cc and .h file that git knows under src/, tests/, tools/ and bench/ is
run through clang-format; a file that would change is reported with the first
lines that differ. Versions of clang-format lay some constructs out apart, so
the check runs only with the major version named in the "# clang-format N"
line of .clang-format, and is skipped (exit 77) with any other.

    python3 scripts/check_format.py [SOURCE_DIR]
"""
import concurrent.futures
import difflib
import os
import re
import shutil
import subprocess
import sys

SKIPPED = 77
FOLDERS = ("src", "tests", "tools", "bench")


def wanted_major(root):
    with open(os.path.join(root, ".clang-format")) as style:
        found = re.search(r"^# clang-format (\d+)$", style.read(), re.MULTILINE)
    return found and found.group(1)


def installed_major(tool):
    version = subprocess.run([tool, "--version"], capture_output=True, text=True).stdout
    found = re.search(r"version (\d+)\.", version)
    return found and found.group(1)


def sources(root):
    listed = subprocess.run(["git", "-C", root, "ls-files", "--", *FOLDERS], capture_output=True, text=True,
                            check=True).stdout.split()
    return [name for name in listed if name.endswith((".cc", ".h"))]


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    tool = shutil.which("clang-format")
    if not tool:
        print("clang-format is not installed: check skipped")
        return SKIPPED
    wanted, installed = wanted_major(root), installed_major(tool)
    if wanted != installed:
        print(f"the tree is laid out by clang-format {wanted}, this is {installed}: check skipped")
        return SKIPPED

    def laid_out(name):
        path = os.path.join(root, name)
        with open(path, encoding="utf-8") as source:
            before = source.read()
        after = subprocess.run([tool, f"--assume-filename={path}", "--style=file"], input=before,
                               capture_output=True, text=True, check=True, cwd=root).stdout
        return name, before, after

    unformatted = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count()) as pool:
        for name, before, after in pool.map(laid_out, sources(root)):
            if after != before:
                unformatted += 1
                diff = difflib.unified_diff(before.splitlines(), after.splitlines(), name, name + " (formatted)",
                                            n=0, lineterm="")
                print("\n".join(list(diff)[:12]))
    if unformatted:
        print(f"{unformatted} file(s) do not follow .clang-format; run clang-format -i on them")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
