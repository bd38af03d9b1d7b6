#!/usr/bin/env python3
"""Writes the bitmaps of the skinned controls as 24-bit PNG files.

1012, 1013, 1014: one pixel wide vertical gradients of the push buttons (hover, pressed, normal).
1041, 1042, 1043: 38 x 32 column-header items (pressed, under the mouse, normal).

Usage: control_images.py [output folder]   (default: veneerkit/skin/images/controls)
"""
import os
import sys

from png_writer import write_png

HEADER_W, HEADER_H = 38, 32


def gradient(runs):
    """runs: [(count, (r, g, b)), ...] top to bottom -> list of rows."""
    rows = []
    for count, colour in runs:
        rows.extend([colour] * count)
    return rows


BUTTON_GRADIENTS = {
    1014: gradient([(11, (232, 232, 232)), (2, (224, 224, 224)), (8, (216, 216, 216)), (2, (208, 208, 208))]),
    1012: gradient([(1, (240, 248, 248)), (4, (224, 240, 248)), (6, (216, 240, 248)), (2, (200, 232, 248)),
                    (6, (184, 224, 248)), (3, (176, 224, 248))]),
    1013: gradient([(11, (192, 224, 240)), (2, (176, 216, 240)), (2, (168, 216, 240)), (1, (160, 216, 240)),
                    (5, (160, 208, 240)), (1, (152, 208, 240)), (1, (152, 208, 232))]),
}

WHITE = (255, 255, 255)


def divider(x, y):
    """The item divider at the right edge over rows 3 to 27, or None."""
    if 3 <= y <= 27:
        if x == HEADER_W - 2:
            return (210, 210, 210)
        if x == HEADER_W - 1:
            return WHITE
    return None


def header_normal(x, y):
    bottom = {HEADER_H - 3: (224, 224, 224), HEADER_H - 2: (210, 210, 210), HEADER_H - 1: (190, 190, 190)}
    if y in bottom:
        return bottom[y]
    return divider(x, y) or (240, 240, 240)


def header_hot(x, y):
    band = {HEADER_H - 3: (252, 200, 92), HEADER_H - 2: (248, 169, 0), HEADER_H - 1: (232, 150, 0)}
    if y in band:
        return band[y]
    return divider(x, y) or (250, 248, 243)


def header_pressed(x, y):
    edge = (165, 165, 151)
    if x == 0 or x == HEADER_W - 1 or y == HEADER_H - 1:
        return edge
    if y == 0 or x == 1:
        return (193, 194, 184)
    if y == 1 or x == 2:
        return (208, 209, 201)
    return (222, 223, 216)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default_out = os.path.join(here, "..", "..", "veneerkit", "skin", "images", "controls")
    out_dir = sys.argv[1] if len(sys.argv) > 1 else default_out
    os.makedirs(out_dir, exist_ok=True)
    for image_id, rows in BUTTON_GRADIENTS.items():
        write_png(os.path.join(out_dir, "%d.png" % image_id), 1, len(rows), lambda x, y, rows=rows: rows[y])
    for image_id, pixel in ((1041, header_pressed), (1042, header_hot), (1043, header_normal)):
        write_png(os.path.join(out_dir, "%d.png" % image_id), HEADER_W, HEADER_H, pixel)


if __name__ == "__main__":
    main()
