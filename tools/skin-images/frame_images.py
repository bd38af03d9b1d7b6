#!/usr/bin/env python3
"""Writes the bitmaps of the skinned dialog frame and menus as 24-bit PNG files.

Caption buttons (drawn at their own size over the caption band, blue-on-light):
  1003 / 1006 / 1009  minimise  normal / hover / pressed   26 x 18
  1004 / 1007 / 1010  maximise  normal / hover / pressed   26 x 18
  1015 / 1016 / 1017  restore   normal / hover / pressed   26 x 18
  1005 / 1008 / 1011  close     normal / hover / pressed   43 x 18
Menus (stretched):
  1036  1 x 402  drop-down background right of the gutter
  1037  1 x 1    gutter of drop-downs, fill of a selected menu-bar entry
  1038  1 x 22   middle of a highlighted drop-down item
  1039  2 x 22   left end of a highlighted drop-down item
  1040  2 x 22   right end of a highlighted drop-down item

Usage: frame_images.py [output folder]   (default: veneerkit/skin/images/frame)
"""
import os
import sys

from png_writer import write_png

BUTTON_H = 18
SMALL_W, CLOSE_W = 26, 43


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


# Face colours of a caption button, top and bottom of its vertical gradient, and its outline.
FACES = {
    "normal": ((92, 196, 238), (30, 160, 214), (22, 118, 170)),
    "hover": ((190, 238, 254), (96, 210, 250), (22, 118, 170)),
    "pressed": ((20, 120, 176), (12, 92, 140), (10, 70, 110)),
    "close-normal": ((92, 196, 238), (30, 160, 214), (22, 118, 170)),
    "close-hover": ((236, 128, 112), (200, 56, 40), (130, 34, 26)),
    "close-pressed": ((170, 40, 28), (120, 20, 12), (90, 16, 10)),
}
GLYPH = (255, 255, 255)
GLYPH_SHADOW = (16, 84, 124)


def glyph_minimise(x, y, w):
    cx = w // 2
    return cx - 5 <= x <= cx + 4 and 11 <= y <= 12


def glyph_maximise(x, y, w):
    cx = w // 2
    left, right, top, bottom = cx - 5, cx + 4, 4, 12
    if not (left <= x <= right and top <= y <= bottom):
        return False
    return y in (top, top + 1, bottom) or x in (left, right)


def glyph_restore(x, y, w):
    cx = w // 2
    # back window, up and right
    bl, br, bt, bb = cx - 2, cx + 5, 3, 9
    back = (bl <= x <= br and bt <= y <= bb) and (y in (bt, bt + 1, bb) or x in (bl, br))
    # front window, down and left, drawn over the back one
    fl, fr, ft, fb = cx - 6, cx + 1, 6, 13
    inside_front = fl <= x <= fr and ft <= y <= fb
    front = inside_front and (y in (ft, ft + 1, fb) or x in (fl, fr))
    return front or (back and not inside_front)


def glyph_close(x, y, w):
    cx, cy = w // 2, 8
    dx, dy = x - cx, y - cy
    if abs(dx) > 4 or abs(dy) > 4:
        return False
    return abs(dx - dy) <= 1 or abs(dx + dy) <= 1


def button(width, face, glyph):
    top, bottom, outline = FACES[face]

    def pixel(x, y):
        last_x, last_y = width - 1, BUTTON_H - 1
        if x == 0 or x == last_x or y == last_y:
            return outline
        if glyph(x, y, width):
            return GLYPH
        if glyph(x - 1, y - 1, width):
            return mix(GLYPH_SHADOW, top, 0.3)
        fill = mix(top, bottom, y / (BUTTON_H - 2))
        if y == 0:
            return mix(fill, (255, 255, 255), 0.35)
        return fill

    return width, BUTTON_H, pixel


def caption_buttons():
    kinds = [
        ((1003, 1006, 1009), SMALL_W, glyph_minimise, ""),
        ((1004, 1007, 1010), SMALL_W, glyph_maximise, ""),
        ((1015, 1016, 1017), SMALL_W, glyph_restore, ""),
        ((1005, 1008, 1011), CLOSE_W, glyph_close, "close-"),
    ]
    images = {}
    for ids, width, glyph, prefix in kinds:
        for image_id, state in zip(ids, ("normal", "hover", "pressed")):
            images[image_id] = button(width, prefix + state, glyph)
    return images


def column(rows):
    return 1, len(rows), lambda x, y: rows[y]


def menu_images():
    images = {}
    # 1036: near-white, a faint blue towards the bottom.
    images[1036] = column([mix((255, 255, 255), (236, 244, 252), y / 401) for y in range(402)])
    # 1037: the gutter.
    images[1037] = column([(226, 238, 250)])
    # 1038: a light blue glass band.
    band = [mix((232, 243, 254), (204, 228, 252), y / 10) for y in range(11)]
    band += [mix((190, 220, 250), (170, 208, 246), (y - 11) / 10) for y in range(11, 22)]
    band[0] = band[21] = (132, 172, 221)
    images[1038] = column(band)
    # 1039 / 1040: rounded ends: the outline column, then a lighter inner column.
    def end(outer_x):
        def pixel(x, y):
            if y in (0, 21):
                return (255, 255, 255) if x == outer_x else (132, 172, 221)
            if x == outer_x:
                return (132, 172, 221)
            return mix(band[y], (255, 255, 255), 0.45)
        return 2, 22, pixel
    images[1039] = end(0)
    images[1040] = end(1)
    return images


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default_out = os.path.join(here, "..", "..", "veneerkit", "skin", "images", "frame")
    out = sys.argv[1] if len(sys.argv) > 1 else default_out
    os.makedirs(out, exist_ok=True)
    images = caption_buttons()
    images.update(menu_images())
    for image_id, (width, height, pixel) in sorted(images.items()):
        write_png(os.path.join(out, "%d.png" % image_id), width, height, pixel)


if __name__ == "__main__":
    main()
