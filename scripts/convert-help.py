"""Turns the help file's UTF-8 source into the CP852 tovak.hlp the viewer reads.

    python3 scripts/convert-help.py data/tovak.hlp.txt BUILD/tovak.hlp

Lines end in CR LF, as the program's text files do. A character that CP852
lacks stops the build with its line, so that nothing of the help is lost
silently; whether the file is a good help file is tools/check_help.py's
business.
"""
import os
import sys


def convert(text):
    out = bytearray()
    for number, line in enumerate(text.splitlines(), 1):
        try:
            out += line.encode("cp852") + b"\r\n"
        except UnicodeEncodeError as error:
            bad = line[error.start]
            raise SystemExit(f"{sys.argv[1]}:{number}: {bad!r} (U+{ord(bad):04X}) is not in CP852")
        if b"\x1a" in out:
            raise SystemExit(f"{sys.argv[1]}:{number}: Ctrl+Z would end the help file here")
    return bytes(out)


def main():
    if len(sys.argv) != 3:
        raise SystemExit("usage: convert-help.py SOURCE.txt OUTPUT.hlp")
    with open(sys.argv[1], encoding="utf-8") as source:
        data = convert(source.read())
    partial = sys.argv[2] + ".part"
    with open(partial, "wb") as output:
        output.write(data)
    os.replace(partial, sys.argv[2])


if __name__ == "__main__":
    main()
