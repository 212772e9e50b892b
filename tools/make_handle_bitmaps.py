#!/usr/bin/env python3
"""Writes the collapsible splitter's four handle bitmaps into res/bitmaps/.

Each bitmap holds three frames side by side: grey (normal), dark (the pointer
rests on the handle) and light. A white arrow sits in the middle of the grey
and dark frames, a dark one on the light frame. The arrows for a vertical bar
are 24 x 50 (frames 8 wide), those for a horizontal bar 150 x 8 (frames 50
wide). Run once; the bitmaps are committed.

    make_handle_bitmaps.py [OUTDIR]
"""
import struct
import sys
from pathlib import Path

GREY = (176, 176, 176)
DARK = (96, 96, 96)
LIGHT = (224, 224, 224)
WHITE = (255, 255, 255)
FRAMES = [(GREY, WHITE), (DARK, WHITE), (LIGHT, DARK)]


def write_bmp(path, width, height, pixel):
    """A 24-bit bottom-up BMP; pixel(x, y) gives (r, g, b), y from the top."""
    row_size = (width * 3 + 3) & ~3
    rows = []
    for y in reversed(range(height)):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (row_size - len(row))
        rows.append(bytes(row))
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    path.write_bytes(header + info + data)


def on_arrow(along, across, long_side, short_side, tip_first):
    """Whether a point of one frame lies on its arrow. `along` runs over the
    short side (where the arrow points), `across` over the long side. The
    arrow is 5 pixels deep and 10 wide, its tip 2 pixels from the edge."""
    depth = along - 2 if tip_first else short_side - 3 - along
    if depth < 0 or depth > 4:
        return False
    middle = long_side // 2
    return middle - 1 - depth <= across <= middle + depth


def handle_bitmap(path, vertical_bar, tip_first):
    short_side, long_side = 8, 50
    frame_width = short_side if vertical_bar else long_side
    width, height = (3 * short_side, long_side) if vertical_bar else (3 * long_side, short_side)

    def pixel(x, y):
        ground, ink = FRAMES[x // frame_width]
        x %= frame_width
        along, across = (x, y) if vertical_bar else (y, x)
        return ink if on_arrow(along, across, long_side, short_side, tip_first) else ground

    write_bmp(path, width, height, pixel)


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "res" / "bitmaps"
    out.mkdir(parents=True, exist_ok=True)
    handle_bitmap(out / "handle_left.bmp", vertical_bar=True, tip_first=True)
    handle_bitmap(out / "handle_right.bmp", vertical_bar=True, tip_first=False)
    handle_bitmap(out / "handle_up.bmp", vertical_bar=False, tip_first=True)
    handle_bitmap(out / "handle_down.bmp", vertical_bar=False, tip_first=False)


if __name__ == "__main__":
    main()
