#!/usr/bin/env python3
"""Checks that the includes of src/ point down the layers only.

Every folder of src/ is a layer and may include the folders below it, as the
arrows of the design run: the app on the editor and the module link, both of
those on the compiler, the toolkit and the settings, everything on the
platform; inside the compiler from the statements and the driver down
through the linker, the expressions and the names to the shared services.
A folder may include itself. An include of a folder that is not below, or a
folder that the table does not know, is reported with its file and line.

    python3 scripts/check_includes.py [SOURCE_DIR]
    python3 scripts/check_includes.py --self-test
"""
import os
import re
import sys
import tempfile

# Each folder and the folders right below it.
ARROWS = {
    "platform": [],
    "platform/testing": ["platform"],
    "config": ["platform"],
    "compiler/shared": ["platform"],
    "compiler/names": ["compiler/shared"],
    "compiler/expr": ["compiler/names"],
    "compiler/linker": ["compiler/expr"],
    "compiler": ["compiler/linker"],
    "ui": ["platform"],
    "editor": ["compiler", "ui", "config"],
    "link": ["compiler", "ui", "config"],
    "help": ["editor"],
    "app": ["help", "link"],
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def below(folder):
    """The folders `folder` may include: itself and all below it."""
    found = {folder}
    waiting = list(ARROWS[folder])
    while waiting:
        lower = waiting.pop()
        if lower not in found:
            found.add(lower)
            waiting += ARROWS[lower]
    return found


def check(source_dir):
    src = os.path.join(source_dir, "src")
    errors = []
    for root, _, names in sorted(os.walk(src)):
        folder = os.path.relpath(root, src).replace(os.sep, "/")
        sources = sorted(name for name in names if name.endswith((".h", ".cc")))
        if not sources:
            continue
        if folder not in ARROWS:
            errors.append(f"src/{folder}: a folder without a layer; give it one in {os.path.basename(__file__)}")
            continue
        allowed = below(folder)
        for name in sources:
            path = os.path.join(root, name)
            with open(path, encoding="utf-8") as text:
                for number, line in enumerate(text, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = os.path.dirname(match.group(1))
                    if target not in allowed:
                        errors.append(f"src/{folder}/{name}:{number}: includes {match.group(1)}, "
                                      f"which is not below {folder}")
    return errors


def self_test():
    """A tree with one include that points up and one that points down."""
    with tempfile.TemporaryDirectory() as tree:
        files = {
            "src/compiler/shared/emitter.h": '#include "compiler/compile_context.h"\n',
            "src/compiler/compile_context.h": '#include "compiler/shared/emitter.h"\n',
            "src/app/main.cc": '#include "platform/files.h"\n',
        }
        for name, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(tree, name)), exist_ok=True)
            with open(os.path.join(tree, name), "w", encoding="utf-8") as out:
                out.write(text)
        errors = check(tree)
        expected = ["src/compiler/shared/emitter.h:1: includes compiler/compile_context.h, "
                    "which is not below compiler/shared"]
        if errors != expected:
            print("self-test: expected", expected, "got", errors)
            return 1
        os.makedirs(os.path.join(tree, "src", "gadgets"))
        with open(os.path.join(tree, "src", "gadgets", "gadget.h"), "w", encoding="utf-8") as out:
            out.write("#pragma once\n")
        if not any(error.startswith("src/gadgets: a folder without a layer") for error in check(tree)):
            print("self-test: a folder without a layer passed")
            return 1
    return 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    source_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    errors = check(source_dir)
    for error in errors:
        print(error)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
