#!/usr/bin/python3
"""Packs PNG images into a Windows icon of 8 bits per pixel (256-colour palette and a
transparency mask), which ImageMagick does not write for images of few colours.

usage: ico8.py OUT.ico IMAGE.png...   (pixels are read through ImageMagick's convert)
"""
import struct
import subprocess
import sys


def rgba(path):
    size = subprocess.run(["identify", "-format", "%w %h", path], check=True,
                          capture_output=True, text=True).stdout.split()
    w, h = int(size[0]), int(size[1])
    raw = subprocess.run(["convert", path, "-depth", "8", "rgba:-"], check=True,
                         capture_output=True).stdout
    assert len(raw) == w * h * 4, path
    return w, h, [raw[i:i + 4] for i in range(0, len(raw), 4)]


def row_bytes(bits, width):
    return (bits * width + 31) // 32 * 4


def image(w, h, pixels):
    # Index 0 is black for the transparent pixels, which the mask then hides.
    palette = [(0, 0, 0)]
    index = {}
    for r, g, b, a in pixels:
        if a >= 128 and (r, g, b) not in index:
            index[(r, g, b)] = len(palette)
            palette.append((r, g, b))
    if len(palette) > 256:
        sys.exit(f"ico8: {w}x{h} image has {len(palette) - 1} colours, more than 255")
    palette += [(0, 0, 0)] * (256 - len(palette))

    xor, mask = bytearray(), bytearray()
    for y in reversed(range(h)):  # bottom-up rows
        row = pixels[y * w:(y + 1) * w]
        line = bytes(index[(p[0], p[1], p[2])] if p[3] >= 128 else 0 for p in row)
        xor += line.ljust(row_bytes(8, w), b"\0")
        bits = bytearray(row_bytes(1, w))
        for x, p in enumerate(row):
            if p[3] < 128:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, 8, 0, len(xor) + len(mask), 0, 0, 256, 0)
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    return header + colours + bytes(xor) + bytes(mask)


def main():
    out, paths = sys.argv[1], sys.argv[2:]
    images = [(rgba(p)) for p in paths]
    blobs = [image(*i) for i in images]
    offset = 6 + 16 * len(blobs)
    data = bytearray(struct.pack("<HHH", 0, 1, len(blobs)))
    for (w, h, _), blob in zip(images, blobs):
        data += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 8, len(blob), offset)
        offset += len(blob)
    for blob in blobs:
        data += blob
    with open(out, "wb") as f:
        f.write(data)


main()
