#!/usr/bin/env python3
"""Puts a binary PPM (a window grab) and a PNG that tmux_to_png.py wrote (8-bit RGB, one
IDAT) side by side on black, tops aligned, as one PNG.

    side_by_side.py LEFT.ppm RIGHT.png OUT.png
"""
import struct
import sys
import zlib


def read_ppm(path):
    data = open(path, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    at += 1
    w, h = int(fields[1]), int(fields[2])
    rows = [data[at + y * w * 3: at + (y + 1) * w * 3] for y in range(h)]
    return w, h, rows


def read_png(path):
    data = open(path, "rb").read()
    at, idat, w, h = 8, b"", 0, 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8: at + 8 + length]
        if kind == b"IHDR":
            w, h = struct.unpack(">II", body[:8])
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = w * 3 + 1
    rows = [raw[y * stride + 1:(y + 1) * stride] for y in range(h)]  # filter 0 only
    return w, h, rows


lw, lh, left = read_ppm(sys.argv[1])
rw, rh, right = read_png(sys.argv[2])
gap = 16
width, height = lw + gap + rw, max(lh, rh)
black = lambda n: b"\x00" * (3 * n)
out = b""
for y in range(height):
    l = left[y] if y < lh else black(lw)
    r = right[y] if y < rh else black(rw)
    out += b"\x00" + l + black(gap) + r


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(out, 9)) + chunk(b"IEND", b"")
open(sys.argv[3], "wb").write(png)
