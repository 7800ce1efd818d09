#!/usr/bin/env python3
"""Writes src/vt/unicode/CharWidth.cpp: the terminal cell width of every code point, from the Unicode data files
that Debian's unicode-data package installs (/usr/share/unicode).

Widths:
  0  C0 and C1 controls, DEL; combining marks (Mn, Me); format characters (Cf) except the soft hyphen and
     the prepended concatenation marks, which are visible; Hangul Jamo medial vowels and final consonants
     (U+1160..U+11FF, U+D7B0..U+D7FF), which join the preceding leading consonant.
  2  East Asian Wide (W) or Fullwidth (F), including the unassigned code points that Unicode says default
     to W (the CJK ideograph blocks, planes 2 and 3); Emoji_Presentation=Yes.
  1  everything else, unassigned code points included.

Lookup is a two-level table: a block index per 256 code points, then 2 bits per code point in one of the
distinct blocks.

Usage: scripts/gen-charwidth.py [--data /usr/share/unicode] [--out src/vt/unicode/CharWidth.cpp]
"""
import argparse
import os
import re
import sys

MAX_CP = 0x110000
BLOCK = 256


def ranges(path, want):
    """(first, last, value) for every line of a UCD-style file whose value is in want (or any, if None)."""
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            fields = [x.strip() for x in line.split(";")]
            cps, value = fields[0], fields[1]
            if want is not None and value not in want:
                continue
            first, _, last = cps.partition("..")
            yield int(first, 16), int(last or first, 16), value


def missing_defaults(path, value):
    """The '@missing' ranges of a derived file that default to value."""
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = re.match(r"#\s*@missing:\s*([0-9A-F]+)\.\.([0-9A-F]+);\s*(\w+)", line)
            if m and m.group(3) == value:
                yield int(m.group(1), 16), int(m.group(2), 16)


def general_categories(path):
    """General category per code point from UnicodeData.txt, expanding <..., First>/<..., Last> pairs."""
    cat = {}
    first = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.split(";")
            cp, name, gc = int(fields[0], 16), fields[1], fields[2]
            if name.endswith(", First>"):
                first = cp
                continue
            if name.endswith(", Last>") and first is not None:
                for c in range(first, cp + 1):
                    cat[c] = gc
                first = None
                continue
            cat[cp] = gc
    return cat


def version(path):
    with open(path, encoding="utf-8") as f:
        m = re.match(r"#\s*\w+-(\d+\.\d+\.\d+)\.txt", f.readline())
    return m.group(1) if m else "unknown"


def compute(data):
    width = bytearray([1]) * MAX_CP

    # Wide first, so the zero-width rules below win for wide combining marks (U+302A.., U+3099..).
    derived = os.path.join(data, "extracted", "DerivedEastAsianWidth.txt")
    if os.path.exists(derived):
        for first, last in missing_defaults(derived, "Wide"):
            width[first:last + 1] = b"\x02" * (last - first + 1)
    else:
        for first, last in ((0x3400, 0x4DBF), (0x4E00, 0x9FFF), (0xF900, 0xFAFF),
                            (0x20000, 0x2FFFD), (0x30000, 0x3FFFD)):
            width[first:last + 1] = b"\x02" * (last - first + 1)
    for first, last, _ in ranges(os.path.join(data, "EastAsianWidth.txt"), {"W", "F"}):
        width[first:last + 1] = b"\x02" * (last - first + 1)
    emoji = os.path.join(data, "emoji", "emoji-data.txt")
    if not os.path.exists(emoji):
        sys.exit(f"{emoji} is missing (Emoji_Presentation is needed)")
    for first, last, _ in ranges(emoji, {"Emoji_Presentation"}):
        width[first:last + 1] = b"\x02" * (last - first + 1)

    visible_format = set()
    for first, last, _ in ranges(os.path.join(data, "PropList.txt"), {"Prepended_Concatenation_Mark"}):
        visible_format.update(range(first, last + 1))
    visible_format.add(0x00AD)  # soft hyphen: shown as a hyphen by terminals

    for cp, gc in general_categories(os.path.join(data, "UnicodeData.txt")).items():
        if gc in ("Mn", "Me") or (gc == "Cf" and cp not in visible_format):
            width[cp] = 0
    for first, last in ((0x1160, 0x11FF), (0xD7B0, 0xD7FF)):
        width[first:last + 1] = b"\x00" * (last - first + 1)
    for first, last in ((0x00, 0x1F), (0x7F, 0x9F)):
        width[first:last + 1] = b"\x00" * (last - first + 1)
    return width


def emoji_version(path):
    # emoji-data.txt names no version on its first line; its header comment says which emoji version it is for.
    with open(path, encoding="utf-8") as f:
        head = f.read(2000)
    m = re.search(r"Version:?\s*(\d+\.\d+)", head)
    return m.group(1) if m else "unknown"


def emit(width, uver, eaw_ver, emoji_ver, out):
    blocks = []
    index = {}
    stage1 = []
    for b in range(MAX_CP // BLOCK):
        chunk = width[b * BLOCK:(b + 1) * BLOCK]
        packed = bytearray(BLOCK // 4)
        for i, w in enumerate(chunk):
            packed[i >> 2] |= w << ((i & 3) * 2)
        key = bytes(packed)
        if key not in index:
            index[key] = len(blocks)
            blocks.append(key)
        stage1.append(index[key])
    if len(blocks) > 256:
        sys.exit(f"{len(blocks)} distinct blocks do not fit an 8-bit index")

    lines = []
    w = lines.append
    w("// Generated by scripts/gen-charwidth.py from the Unicode Character Database "
      f"{uver} (EastAsianWidth {eaw_ver}, emoji-data {emoji_ver}).")
    w("// Do not edit; run the script again when the data changes.")
    w("// clang-format off")
    w('#include "vt/unicode/CharWidth.h"')
    w("")
    w("#include <cstdint>")
    w("")
    w("namespace vt {")
    w("")
    w("namespace {")
    w("")
    w(f"// Distinct block number of each run of {BLOCK} code points.")
    w(f"constexpr uint8_t kBlockIndex[{len(stage1)}] = {{")
    for i in range(0, len(stage1), 32):
        w("    " + ", ".join(str(x) for x in stage1[i:i + 32]) + ",")
    w("};")
    w("")
    w(f"// {len(blocks)} distinct blocks, 2 bits of width per code point, low bits first.")
    w(f"constexpr uint8_t kBlocks[{len(blocks)}][{BLOCK // 4}] = {{")
    for key in blocks:
        w("    {")
        for i in range(0, len(key), 16):
            w("        " + ", ".join(f"0x{x:02x}" for x in key[i:i + 16]) + ",")
        w("    },")
    w("};")
    w("")
    w("} // namespace")
    w("")
    w("int charWidth(char32_t cp)")
    w("{")
    w("    if (cp >= 0x20 && cp < 0x7F) return 1;")
    w(f"    if (cp >= 0x{MAX_CP:X}) return 1;")
    w(f"    const uint8_t packed = kBlocks[kBlockIndex[cp / {BLOCK}]][(cp % {BLOCK}) / 4];")
    w("    return (packed >> ((cp % 4) * 2)) & 3;")
    w("}")
    w("")
    w("} // namespace vt")
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--data", default="/usr/share/unicode")
    ap.add_argument("--out", default=os.path.join(root, "src", "vt", "CharWidth.cpp"))
    args = ap.parse_args()
    eaw = os.path.join(args.data, "EastAsianWidth.txt")
    width = compute(args.data)
    emit(width, version(os.path.join(args.data, "DerivedAge.txt")), version(eaw),
         emoji_version(os.path.join(args.data, "emoji", "emoji-data.txt")), args.out)


if __name__ == "__main__":
    main()
