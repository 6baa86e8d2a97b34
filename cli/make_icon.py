#!/usr/bin/env python3
"""Draws the command-line program's icon and writes it as an .ico file.

The window program's motif (a green arrow pointing down into an archive
box) under a console window with a prompt in place of the film strip, so
that the two programs tell apart in a folder. Nine images: 16, 32 and 48
pixels square, each with 16 colours (4 bits per pixel, the standard
palette), 256 colours (8 bits) and true colour with alpha (32 bits), each
with a 1-bit transparency mask. All are bitmaps, which Windows XP reads
(it cannot read PNG-compressed icon images).

    make_icon.py OUT.ico
"""
import struct
import sys

SIZES = (48, 32, 16)

# The standard 16-colour palette, in its usual order.
VGA16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]


def palette256():
    """The 16 standard colours, a 6x6x6 colour cube and 24 greys."""
    pal = list(VGA16)
    steps = [0, 51, 102, 153, 204, 255]
    pal += [(r, g, b) for r in steps for g in steps for b in steps]
    pal += [(8 + 10 * i, 8 + 10 * i, 8 + 10 * i) for i in range(24)]
    return pal


def draw(size, shaded):
    """A size x size grid of RGB tuples, None where transparent. Drawn on
    a 32-unit grid scaled to the size; the 16-pixel image keeps the prompt
    and the arrow's shape by drawing them on its own pixels."""
    img = [[None] * size for _ in range(size)]

    def at(v):
        return int(v * size / 32 + 0.5)

    def rect(x0, y0, x1, y1, colour, scaled=True):
        if scaled:
            # At least a pixel: the outlines stay at every size.
            x0, y0 = at(x0), at(y0)
            x1, y1 = max(x0, at(x1 + 1) - 1), max(y0, at(y1 + 1) - 1)
        for y in range(max(0, y0), min(size - 1, y1) + 1):
            for x in range(max(0, x0), min(size - 1, x1) + 1):
                img[y][x] = colour(x, y) if callable(colour) else colour

    def shade(base, top=1.25, bottom=0.75):
        if not shaded:
            return base
        return lambda x, y: tuple(
            max(0, min(255, int(c * (top + (bottom - top) * y / (size - 1)))))
            for c in base)

    # The console window: grey frame, blue title bar, black screen.
    rect(1, 1, 22, 19, shade((192, 192, 192)))
    rect(1, 1, 22, 4, shade((0, 0, 160)) if shaded else (0, 0, 128))
    rect(3, 6, 20, 17, (0, 0, 0))
    # The prompt ">_" in light grey, on whole pixels at every size: a
    # pattern of cells one stroke wide.
    ink = (224, 224, 224) if shaded else (255, 255, 255)
    cell = max(1, size // 16)
    prompt = ['X....', '.X...', '..X..', '.X...', 'X..XX']
    left = at(5)
    top = (at(6) + at(18) - len(prompt) * cell) // 2
    for r, line in enumerate(prompt):
        for c, mark in enumerate(line):
            if mark == 'X':
                rect(left + c * cell, top + r * cell, left + c * cell + cell - 1,
                     top + r * cell + cell - 1, ink, False)

    # The archive box: silver body, dark outline, a slot on its face.
    rect(4, 22, 29, 30, shade((192, 192, 192)))
    rect(4, 22, 29, 22, (0, 0, 0))
    rect(4, 30, 29, 30, (0, 0, 0))
    rect(4, 22, 4, 30, (0, 0, 0))
    rect(29, 22, 29, 30, (0, 0, 0))
    rect(12, 25, 21, 26, (128, 128, 128))

    # The green arrow from the top right down into the box.
    green = shade((0, 160, 0), 1.4, 0.8) if shaded else (0, 128, 0)
    rect(21, 3, 26, 13, green)
    head = at(14)
    rows = at(22) - head
    for row in range(rows):  # the head narrows evenly to a point
        half = (at(7) * (rows - row) + rows - 1) // rows
        rect(at(24) - half, head + row, at(24) + half - 1, head + row, green,
             False)
    rect(21, 3, 21, 13, (0, 255, 0))  # a light edge on the shaft
    return img


def nearest(pal, rgb):
    return min(range(len(pal)),
               key=lambda i: sum((a - b) ** 2 for a, b in zip(pal[i], rgb)))


def padded(row):
    return row + b'\0' * (-len(row) % 4)


def dib(img, bpp):
    """BITMAPINFOHEADER, palette, colour rows and mask rows, bottom up."""
    size = len(img)
    pal = {4: VGA16, 8: palette256(), 32: []}[bpp]
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, bpp, 0, 0, 0,
                         0, len(pal), 0)
    colours = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in pal)
    xor = mask = b''
    for y in reversed(range(size)):
        if bpp == 32:
            row = b''.join(b'\0\0\0\0' if p is None else
                           struct.pack('<BBBB', p[2], p[1], p[0], 255)
                           for p in img[y])
        else:
            idx = [0 if p is None else nearest(pal, p) for p in img[y]]
            if bpp == 4:
                row = bytes(idx[i] << 4 | idx[i + 1]
                            for i in range(0, size, 2))
            else:
                row = bytes(idx)
        xor += padded(row)
        bits = 0
        for x, p in enumerate(img[y]):
            if p is None:
                bits |= 1 << (size - 1 - x)
        mask += padded(bits.to_bytes((size + 7) // 8, 'big'))
    return header + colours + xor + mask


def main():
    images = []
    for bpp in (32, 8, 4):
        for size in SIZES:
            images.append((size, bpp, dib(draw(size, bpp != 4), bpp)))
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, bpp, data in images:
        out += struct.pack('<BBBBHHII', size, size, 16 if bpp == 4 else 0, 0,
                           1, bpp, len(data), offset)
        offset += len(data)
    out += b''.join(data for _, _, data in images)
    with open(sys.argv[1], 'wb') as f:
        f.write(out)


if __name__ == '__main__':
    main()
