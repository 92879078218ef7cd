"""contrast.py SHOT.ppm: the captions of the main window's labels that have a ground of their
own against it, and of its skinned buttons against their gold, where the design puts them.

Each label's text colour is taken as its pixel farthest in luminance from its ground;
the check needs a ratio of at least 4.5:1, and a dark window around them to show the style took.
"""
import sys

import places


PLACES = places.read()  # desktop.sh exports OZM_PLACES


def box(name):
    return tuple(int(PLACES[f"Form1_{name}_{edge}"]) for edge in ("left", "top", "width", "height"))


CONTROLS = PLACES["Form1_controls"].split()
# The labels on a ground of their own, and the skinned buttons.
LABELS = {n: box(n) for n in CONTROLS if PLACES[f"Form1_{n}_kind"] == "label" and f"Form1_{n}_background" in PLACES}
BUTTONS = {n: box(n) for n in CONTROLS if PLACES[f"Form1_{n}_kind"] == "button"}


def read_ppm(path):
    data = open(path, "rb").read()
    fields, pos = [], 0
    while len(fields) < 4:  # magic, width, height, maximum
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    assert fields[0] == b"P6" and fields[3] == b"255", fields
    return int(fields[1]), data[pos + 1:]


def luminance(r, g, b):
    def channel(v):
        s = v / 255
        return s / 12.92 if s <= 0.03928 else ((s + 0.055) / 1.055) ** 2.4
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b)


def ratio(a, b):
    return (max(a, b) + 0.05) / (min(a, b) + 0.05)


width, pixels = read_ppm(sys.argv[1])
pixel = lambda x, y: tuple(pixels[3 * (y * width + x):3 * (y * width + x) + 3])
face = luminance(*pixel(2, 2))
if face > 0.2:
    sys.exit(f"desktop dark: the window's face has luminance {face:.2f}: the dark style did not take")
failed = False
for name, (left, top, w, h) in LABELS.items():
    background = int(PLACES[f"Form1_{name}_background"], 16)
    ground = luminance(background >> 16, (background >> 8) & 0xFF, background & 0xFF)
    text = max((luminance(*pixel(x, y)) for x in range(left, left + w) for y in range(top, top + h)),
               key=lambda l: abs(l - ground))
    got = ratio(text, ground)
    print(f"desktop dark: {name} caption contrast {got:.1f}:1")
    failed |= got < 4.5
# The skinned buttons' captions against their gold at the caption's height.
for name, (left, top, w, h) in BUTTONS.items():
    middle = top + h // 2
    gold = luminance(*pixel(left + 3, middle))
    text = max((luminance(*pixel(x, y)) for x in range(left + 6, left + w - 6) for y in range(middle - 4, middle + 4)),
               key=lambda l: abs(l - gold))
    got = ratio(text, gold)
    print(f"desktop dark: {name} caption contrast {got:.1f}:1")
    failed |= got < 4.5
sys.exit(1 if failed else 0)
