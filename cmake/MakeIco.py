#!/usr/bin/env python3
"""Packs PNG pictures of one icon at several sizes into a Windows .ico file.

    MakeIco.py OUT.ico IN-16.png IN-32.png ... IN-256.png

Pictures up to 48 pixels go in as 32-bit DIBs, which every version of the icon loader reads;
larger ones keep their PNG data, which an .ico entry may hold. The PNGs are 8-bit RGBA, as
rsvg-convert writes them.
"""
import struct
import sys
import zlib


def read_png(data):
    """(width, height, rows of RGBA bytes) of a non-interlaced 8-bit RGBA or RGB PNG."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    width, height, depth, color, _, _, interlace = header
    if depth != 8 or color not in (2, 6) or interlace:
        raise ValueError("only 8-bit RGB or RGBA, not interlaced")
    channels = 4 if color == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                nearest = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[i] = (line[i] + nearest) & 0xFF
        previous = line
        if channels == 3:
            line = bytearray(b"".join(bytes(line[i:i + 3]) + b"\xff" for i in range(0, stride, 3)))
        rows.append(bytes(line))
    return width, height, rows


def dib(width, height, rows):
    """A 32-bit BGRA DIB with its (empty) AND mask, as an .ico entry holds it."""
    info = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for row in reversed(rows):
        for i in range(0, len(row), 4):
            r, g, b, a = row[i:i + 4]
            pixels += bytes((b, g, r, a))
    mask_stride = ((width + 31) // 32) * 4
    return info + bytes(pixels) + bytes(mask_stride * height)


def main(argv):
    out, inputs = argv[1], argv[2:]
    entries = []
    for name in inputs:
        with open(name, "rb") as f:
            data = f.read()
        width, height, rows = read_png(data)
        body = dib(width, height, rows) if width <= 48 else data
        entries.append((width, height, body))
    entries.sort(key=lambda e: e[0])
    offset = 6 + 16 * len(entries)
    head = struct.pack("<HHH", 0, 1, len(entries))
    table, bodies = b"", b""
    for width, height, body in entries:
        table += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(body),
                             offset + len(bodies))
        bodies += body
    with open(out, "wb") as f:
        f.write(head + table + bodies)


if __name__ == "__main__":
    main(sys.argv)
