#!/usr/bin/env python3
"""Draws the program's icon and writes it as an .ico file.

Two 32x32 images, each with a 1-bit transparency mask: one with the
standard 16 colours (4 bits per pixel) and one with 256 colours (8 bits per
pixel). The picture: a film strip (the animations) beside a green arrow
pointing down into an archive box (the client's files).

    make_icon.py OUT.ico
"""
import struct
import sys

SIZE = 32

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


def draw(shaded):
    """Returns a 32x32 grid of RGB tuples, None where transparent."""
    img = [[None] * SIZE for _ in range(SIZE)]

    def rect(x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                img[y][x] = colour(x, y) if callable(colour) else colour

    def shade(base, x, y, top=1.25, bottom=0.75):
        if not shaded:
            return base
        f = top + (bottom - top) * y / (SIZE - 1)
        return tuple(max(0, min(255, int(c * f))) for c in base)

    # Film strip, slanted in steps: dark frame with light holes and two
    # coloured pictures.
    rect(2, 2, 13, 21, lambda x, y: shade((64, 64, 64), x, y))
    for y in range(3, 21, 3):
        img[y][3] = img[y][12] = (255, 255, 255)
    rect(5, 4, 10, 10, lambda x, y: shade((0, 128, 255), x, y))
    rect(5, 13, 10, 19, lambda x, y: shade((255, 160, 0), x, y))
    if not shaded:
        rect(5, 4, 10, 10, (0, 0, 255))
        rect(5, 13, 10, 19, (255, 255, 0))

    # Archive box: silver body, dark outline, a slot on its face.
    rect(4, 22, 29, 30, lambda x, y: shade((192, 192, 192), x, y))
    rect(4, 22, 29, 22, (0, 0, 0))
    rect(4, 30, 29, 30, (0, 0, 0))
    rect(4, 22, 4, 30, (0, 0, 0))
    rect(29, 22, 29, 30, (0, 0, 0))
    rect(12, 25, 21, 26, (128, 128, 128))

    # Green arrow from the top right down into the box.
    green = lambda x, y: shade((0, 160, 0), x, y, 1.4, 0.8)
    if not shaded:
        green = (0, 128, 0)
    rect(19, 3, 24, 13, green)
    for row in range(8):  # the head narrows by one pixel a side per row
        rect(15 + row, 14 + row, 28 - row, 14 + row, green)
    for y in range(3, 14):  # a light edge on the shaft
        img[y][19] = (0, 255, 0)
    return img


def nearest(pal, rgb):
    return min(range(len(pal)),
               key=lambda i: sum((a - b) ** 2 for a, b in zip(pal[i], rgb)))


def dib(img, pal, bpp):
    """BITMAPINFOHEADER, palette, colour rows and mask rows, bottom up."""
    header = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE * 2, 1, bpp, 0, 0, 0,
                         0, len(pal), 0)
    colours = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in pal)
    xor = b''
    mask = b''
    for y in reversed(range(SIZE)):
        idx = [0 if p is None else nearest(pal, p) for p in img[y]]
        if bpp == 4:
            row = bytes(idx[i] << 4 | idx[i + 1] for i in range(0, SIZE, 2))
        else:
            row = bytes(idx)
        xor += row + b'\0' * (-len(row) % 4)
        bits = 0
        for x, p in enumerate(img[y]):
            if p is None:
                bits |= 1 << (SIZE - 1 - x)
        mask += struct.pack('>I', bits)  # 32 pixels: already 4-byte rows
    return header + colours + xor + mask


def main():
    images = [(dib(draw(False), VGA16, 4), 16, 4),
              (dib(draw(True), palette256(), 8), 0, 8)]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for data, colours, bpp in images:
        out += struct.pack('<BBBBHHII', SIZE, SIZE, colours, 0, 1, bpp,
                           len(data), offset)
        offset += len(data)
    out += b''.join(data for data, _, _ in images)
    with open(sys.argv[1], 'wb') as f:
        f.write(out)


if __name__ == '__main__':
    main()
