#!/usr/bin/env python3
"""Turns a `tmux capture-pane -p -e` of nimbaro's terminal display into a PNG: each
character cell is drawn 8 x 16 pixels, half blocks in their two colours, other
characters with the system font's glyphs. Used for the screenshots in docs/.

    tmux_to_png.py CAPTURE FONT_CPP OUT.png
FONT_CPP is the system font source the build makes (build/*/platform/system_font.cpp).
"""
import re
import struct
import sys
import zlib

capture = open(sys.argv[1], encoding="utf-8", errors="replace").read().split("\n")
font_src = open(sys.argv[2]).read()
glyphs = [int(v, 16) for v in re.findall(r"0x([0-9A-Fa-f]{2})", font_src[font_src.index("GLYPHS"):])][:2048]

CELL_W, CELL_H = 8, 16
rows = [r for r in capture]
while rows and rows[-1].strip() == "":
    rows.pop()
columns = 0
cells = []  # per row: list of (char, fg, bg, reverse)
SGR = re.compile(r"\x1b\[([0-9;]*)m")
# tmux carries the colours from one line to the next without repeating them.
fg, bg, rev = (220, 220, 220), (0, 0, 0), False
for line in rows:
    out = []
    i = 0
    while i < len(line):
        m = SGR.match(line, i)
        if m:
            codes = [int(c) if c else 0 for c in m.group(1).split(";")]
            j = 0
            while j < len(codes):
                c = codes[j]
                if c == 0:
                    fg, bg, rev = (220, 220, 220), (0, 0, 0), False
                elif c == 7:
                    rev = True
                elif c in (38, 48) and j + 4 < len(codes) + 1 and codes[j + 1] == 2:
                    rgb = tuple(codes[j + 2:j + 5])
                    if c == 38:
                        fg = rgb
                    else:
                        bg = rgb
                    j += 4
                elif c in (38, 48) and codes[j + 1] == 5:
                    n = codes[j + 2]
                    v = 8 + 10 * (n - 232) if n >= 232 else (0 if n == 16 else 255)
                    if c == 38:
                        fg = (v, v, v)
                    else:
                        bg = (v, v, v)
                    j += 2
                j += 1
            i = m.end()
            continue
        out.append((line[i], fg, bg, rev))
        i += 1
    cells.append(out)
    columns = max(columns, len(out))

# tmux leaves out trailing blanks; they take the colours of the last cell of their line.
for row in cells:
    if row:
        row.extend([(" ",) + row[-1][1:]] * (columns - len(row)))
width, height = columns * CELL_W, len(cells) * CELL_H
def sextant_pattern(ch):
    """The six bits of a block sextant character (bit 0 top left .. bit 5 bottom right)."""
    code = ord(ch)
    named = {0x2588: 63, 0x258C: 21, 0x2590: 42, 0x20: 0}
    if code in named:
        return named[code]
    if 0x1FB00 <= code <= 0x1FB3B:
        p = code - 0x1FB00 + 1
        if p >= 21:
            p += 1
        if p >= 42:
            p += 1
        return p
    return None

pixels = [[(0, 0, 0)] * width for _ in range(height)]
for r, row in enumerate(cells):
    for c, (ch, fg, bg, rev) in enumerate(row):
        if rev:
            fg, bg = (0, 0, 0), (200, 200, 200)
        for y in range(CELL_H):
            for x in range(CELL_W):
                sextants = sextant_pattern(ch) if ch != " " else None
                if ch == "\u2580":
                    colour = fg if y < CELL_H // 2 else bg
                elif 0x2800 <= ord(ch) <= 0x28FF:
                    # Braille: 2 x 4 dots, each a 4 x 4 block of the cell.
                    dot_bit = ((0, 3), (1, 4), (2, 5), (6, 7))[y // 4][x // 4]
                    colour = fg if (ord(ch) - 0x2800) & (1 << dot_bit) else bg
                elif sextants is not None:
                    bit = min(y * 3 // CELL_H, 2) * 2 + (1 if x >= CELL_W // 2 else 0)
                    colour = fg if sextants & (1 << bit) else bg
                else:
                    code = ord(ch) if ord(ch) < 256 else ord("?")
                    bits = glyphs[8 * code + y // 2]
                    colour = fg if bits & (0x80 >> x) else bg
                pixels[r * CELL_H + y][c * CELL_W + x] = colour

raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in pixels)
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
open(sys.argv[3], "wb").write(png)
