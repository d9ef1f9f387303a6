#!/usr/bin/python3
"""Draws tarnwell's icon and writes it as a Windows .ico file with every size Windows asks for.

The glyph is a waveform: seven rounded bars of uneven height (five at the smallest sizes), light on a rounded
square of deep teal. Each size is drawn on its own pixel grid: bar widths, gaps and heights are whole pixels, so
the small sizes stay sharp, and edges are smoothed by sampling every pixel on a 4 x 4 grid. Sizes up to 64 are
stored as 32-bit bitmaps with their mask, 256 as PNG, as Windows expects.

    make_icon.py OUT.ico            write the icon
    make_icon.py --check ICO        exit 1 when ICO is not what this script writes
    make_icon.py --preview OUT.png  every size side by side on a light and a dark ground, to look at

Only the standard library is used; the output is the same on every run.
"""
import struct
import sys
import zlib

SIZES = (16, 20, 24, 32, 40, 48, 64, 256)
PNG_FROM = 256          # sizes from here on are stored as PNG
SUBSAMPLES = 4          # per pixel and axis

GROUND_TOP = (0x2F, 0x8C, 0xA8)
GROUND_BOTTOM = (0x16, 0x52, 0x6E)
BAR = (0xF5, 0xFA, 0xFC)
RIM = (0x0E, 0x3A, 0x4E)

# Bar heights as parts of the tallest bar: an uneven burst, loudest left of the middle.
HEIGHTS_7 = (0.30, 0.62, 1.00, 0.74, 0.88, 0.50, 0.26)
HEIGHTS_5 = (0.40, 1.00, 0.70, 0.85, 0.40)


def layout(size):
    """The shapes of one size in pixel units: the rounded square (inset, radius) and the bars as
    (left, top, right, bottom, cap radius)."""
    inset = max(0.5, size / 32)
    radius = size * 0.21
    heights = HEIGHTS_5 if size <= 24 else HEIGHTS_7
    count = len(heights)
    width = max(2, round(size * (0.085 if count == 5 else 0.074)))
    gap = max(1, round(size * (0.07 if count == 5 else 0.046)))
    total = count * width + (count - 1) * gap
    left = (size - total) // 2
    tallest = size * 0.62
    bars = []
    for index, part in enumerate(heights):
        # Even heights keep a bar centred on the pixel grid of an even size.
        height = max(2, 2 * round(tallest * part / 2))
        x = left + index * (width + gap)
        top = (size - height) / 2
        cap = width / 2 if width >= 4 else 0.0
        bars.append((x, top, x + width, top + height, cap))
    return inset, radius, bars


def inside_rounded(x, y, left, top, right, bottom, radius):
    if x < left or x > right or y < top or y > bottom:
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def draw(size):
    """RGBA rows, top row first, of the icon at one size."""
    inset, radius, bars = layout(size)
    outer = (inset, inset, size - inset, size - inset)
    rim = max(0.6, size / 48)
    step = 1 / SUBSAMPLES
    offsets = [(i + 0.5) * step for i in range(SUBSAMPLES)]
    samples = SUBSAMPLES * SUBSAMPLES
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            red = green = blue = cover = 0.0
            for oy in offsets:
                y = py + oy
                shade = (y - inset) / (size - 2 * inset)
                ground = tuple(t + (b - t) * shade for t, b in zip(GROUND_TOP, GROUND_BOTTOM))
                for ox in offsets:
                    x = px + ox
                    if not inside_rounded(x, y, *outer, radius):
                        continue
                    if any(inside_rounded(x, y, *bar) for bar in bars):
                        colour = BAR
                    elif not inside_rounded(x, y, outer[0] + rim, outer[1] + rim, outer[2] - rim,
                                            outer[3] - rim, max(0.0, radius - rim)):
                        colour = RIM
                    else:
                        colour = ground
                    red += colour[0]
                    green += colour[1]
                    blue += colour[2]
                    cover += 1
            if cover:
                # Colours are averaged over the covered samples only: alpha carries the coverage.
                row += bytes((round(red / cover), round(green / cover), round(blue / cover),
                              round(255 * cover / samples)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def png(rows):
    """RGBA rows, top row first, as a PNG file."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", len(rows[0]) // 4, len(rows), 8, 6, 0, 0, 0)
    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def bitmap(size, rows):
    """A 32-bit DIB as icons store it: twice the height (colour, then the 1-bit mask), bottom row first."""
    colour = bytearray()
    for row in reversed(rows):
        for i in range(0, len(row), 4):
            colour += bytes((row[i + 2], row[i + 1], row[i], row[i + 3]))  # BGRA
    stride = (size + 31) // 32 * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(stride)
        for px in range(size):
            if row[4 * px + 3] == 0:
                bits[px // 8] |= 0x80 >> (px % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    return header + bytes(colour) + bytes(mask)


def icon():
    images = []
    for size in SIZES:
        rows = draw(size)
        images.append((size, png(rows) if size >= PNG_FROM else bitmap(size, rows)))
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries = b""
    for size, data in images:
        side = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return header + entries + b"".join(data for _, data in images)


def preview():
    """Every size in a row, on a light band above a dark one, as one PNG."""
    gap = 8
    width = sum(SIZES) + gap * (len(SIZES) + 1)
    band = max(SIZES) + 2 * gap
    grounds = ((0xF0, 0xF0, 0xF0, 0xFF), (0x20, 0x20, 0x20, 0xFF))
    canvas = [bytearray(bytes(ground) * width) for ground in grounds for _ in range(band)]
    x = gap
    for size in SIZES:
        rows = draw(size)
        for band_index in range(2):
            top = band_index * band + gap + (max(SIZES) - size) // 2
            for py, row in enumerate(rows):
                line = canvas[top + py]
                for px in range(size):
                    alpha = row[4 * px + 3] / 255
                    for c in range(3):
                        at = 4 * (x + px) + c
                        line[at] = round(row[4 * px + c] * alpha + line[at] * (1 - alpha))
        x += size + gap
    return png([bytes(line) for line in canvas])


def main(argv):
    if len(argv) == 2 and not argv[1].startswith("-"):
        with open(argv[1], "wb") as out:
            out.write(icon())
        return 0
    if len(argv) == 3 and argv[1] == "--check":
        with open(argv[2], "rb") as committed:
            if committed.read() != icon():
                print(f"make_icon.py: {argv[2]} is not what make_icon.py draws: run it again", file=sys.stderr)
                return 1
        return 0
    if len(argv) == 3 and argv[1] == "--preview":
        with open(argv[2], "wb") as out:
            out.write(preview())
        return 0
    print("usage: make_icon.py OUT.ico | --check ICO | --preview OUT.png", file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
