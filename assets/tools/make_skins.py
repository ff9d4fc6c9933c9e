#!/usr/bin/python3
"""Draws the player's five skin pictures into assets/skins/.

Every gadget of the main window sits on a part of the skin drawn for it here:

    ticker strip    (12, 13) 226x14   inside the display panel, top row
    title panel     (13, 29) 111x15   display panel, lower left
    level-bar field (128, 29) 107x13  display panel, lower right; odd columns show the skin
    position bar    (11, 51) 228x1    a thin recessed track
    buttons         x 13, 32, 51, 70, 89, 108, y 55, 17x12 each
    hover frame     (x, 50) 23x23     so each glyph is centred on (x + 11, 61)
    volume bar      (135, 57) 90x8    inside the volume well, beside the value (230, 55) 15x10
    close link      (244, 1) 7x7      a light chip, since the link draws a black "*"

Run from anywhere: /usr/bin/python3 assets/tools/make_skins.py
"""
import os

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(os.path.dirname(HERE), "skins")

W, H = 250, 73
BUTTON_XS = (13, 32, 51, 70, 89, 108)
BUTTON_Y = 55
GLYPH_CY = 61  # centre row of the hover frame (y 50, 23 high)

# The colours the player draws with; the skin matches them so the gadgets sit flush.
DARK_WELL = (24, 24, 24)
GLYPH = (214, 218, 226)
RECORD_RED = (236, 44, 40)

BLUE_PANEL = {
    "fill": (9, 93, 197),
    "shine": (58, 138, 228),
    "rule": (6, 70, 158),
    "field": (5, 58, 138),
    "floor": (84, 156, 236),
    "rim": (4, 30, 70),
    "accent": (64, 150, 240),
}
RED_PANEL = {
    "fill": (255, 26, 25),
    "shine": (255, 112, 104),
    "rule": (196, 14, 14),
    "field": (168, 10, 12),
    "floor": (255, 150, 140),
    "rim": (76, 6, 6),
    "accent": (255, 70, 64),
}

# A 3x5 capital alphabet for the little label in the title bar.
TINY = {
    "R": ["##.", "#.#", "##.", "#.#", "#.#"],
    "A": [".#.", "#.#", "###", "#.#", "#.#"],
    "D": ["##.", "#.#", "#.#", "#.#", "##."],
    "I": ["###", ".#.", ".#.", ".#.", "###"],
    "O": [".#.", "#.#", "#.#", "#.#", ".#."],
    "T": ["###", ".#.", ".#.", ".#.", ".#."],
    "L": ["#..", "#..", "#..", "#..", "###"],
    "K": ["#.#", "#.#", "##.", "#.#", "#.#"],
    " ": ["..", "..", "..", "..", ".."],
}


def lerp(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def vertical_gradient(img, box, top, bottom):
    x0, y0, x1, y1 = box
    d = ImageDraw.Draw(img)
    for y in range(y0, y1 + 1):
        t = (y - y0) / max(1, y1 - y0)
        d.line([(x0, y), (x1, y)], fill=lerp(top, bottom, t))


def recess(d, box, fill, shadow=(12, 12, 14), light=(62, 65, 72)):
    """A well sunk into the body: dark upper-left rim, light lower-right rim."""
    x0, y0, x1, y1 = box
    d.rectangle(box, fill=fill)
    d.line([(x0 - 1, y0 - 1), (x1, y0 - 1)], fill=shadow)
    d.line([(x0 - 1, y0 - 1), (x0 - 1, y1)], fill=shadow)
    d.line([(x0 - 1, y1 + 1), (x1 + 1, y1 + 1)], fill=light)
    d.line([(x1 + 1, y0 - 1), (x1 + 1, y1 + 1)], fill=light)


def tiny_text(d, x, y, text, colour):
    for ch in text:
        rows = TINY[ch]
        for r, row in enumerate(rows):
            for c, bit in enumerate(row):
                if bit == "#":
                    d.point((x + c, y + r), fill=colour)
        x += len(rows[0]) + 1
    return x


def draw_body(img):
    d = ImageDraw.Draw(img)
    vertical_gradient(img, (0, 0, W - 1, H - 1), (50, 53, 60), (30, 31, 35))
    d.rectangle((0, 0, W - 1, H - 1), outline=(86, 90, 100))
    d.line([(1, 1), (W - 2, 1)], fill=(70, 74, 84))


def draw_title_bar(img, panel):
    d = ImageDraw.Draw(img)
    d.rectangle((6, 3, 8, 7), fill=panel["accent"])
    end = tiny_text(d, 12, 3, "RADIO TOLK", (168, 174, 188))
    for x in range(end + 6, 236, 3):  # grip dots: the bar is a drag handle
        d.point((x, 4), fill=(72, 76, 86))
        d.point((x + 1, 6), fill=(22, 23, 26))
    close_chip(d)


def close_chip(d):
    d.rounded_rectangle((242, 1, 248, 8), radius=2, fill=(176, 180, 190))
    d.line([(243, 8), (247, 8)], fill=(120, 124, 134))


def draw_display_panel(img, panel):
    d = ImageDraw.Draw(img)
    box = (10, 11, 239, 46)
    d.rectangle((box[0] - 1, box[1] - 1, box[2] + 1, box[3] + 1), fill=panel["rim"])
    d.line([(box[0] - 1, box[3] + 2), (box[2] + 2, box[3] + 2)], fill=(66, 70, 80))
    d.rectangle(box, fill=panel["fill"])
    d.line([(11, 11), (238, 11)], fill=panel["shine"])
    d.line([(12, 27), (237, 27)], fill=panel["rule"])  # under the ticker
    d.line([(125, 29), (125, 43)], fill=panel["rule"])  # title | level bars
    d.rectangle((127, 29, 236, 41), fill=panel["field"])
    d.line([(128, 43), (235, 43)], fill=panel["floor"])
    for x in range(128, 236, 10):  # tick marks under the spectrum
        d.point((x, 44), fill=panel["floor"])


def draw_position_track(img):
    d = ImageDraw.Draw(img)
    recess(d, (11, 51, 238, 51), DARK_WELL, shadow=(10, 10, 12), light=(70, 74, 84))


def draw_button_row(img):
    d = ImageDraw.Draw(img)
    recess(d, (11, 54, 128, 68), (34, 36, 41), shadow=(16, 16, 18), light=(60, 63, 70))
    for x in BUTTON_XS[1:]:  # hairline dividers between the buttons
        d.line([(x, 57), (x, 65)], fill=(46, 49, 56))


def draw_volume_well(img):
    d = ImageDraw.Draw(img)
    recess(d, (133, 55, 246, 66), DARK_WELL)
    d.line([(227, 56), (227, 65)], fill=(40, 40, 42))


# Button glyphs are drawn at 8x and reduced, so slanted edges are smooth and upright edges,
# placed on whole pixels, stay sharp.
SS = 8


def glyph_canvas():
    return Image.new("L", (9 * SS, 9 * SS), 0)


def px(v):
    return v * SS


def tri_right(d, x0, x1, y0=0, y1=9):
    d.polygon([(px(x0), px(y0)), (px(x1), px((y0 + y1) / 2)), (px(x0), px(y1))], fill=255)


def tri_left(d, x0, x1, y0=0, y1=9):
    d.polygon([(px(x1), px(y0)), (px(x0), px((y0 + y1) / 2)), (px(x1), px(y1))], fill=255)


def bar(d, x0, x1, y0=0, y1=9):
    d.rectangle((px(x0), px(y0), px(x1) - 1, px(y1) - 1), fill=255)


def glyph_previous(d):
    bar(d, 0, 2)
    tri_left(d, 2.5, 9, 0, 9)


def glyph_next(d):
    tri_right(d, 0, 6.5, 0, 9)
    bar(d, 7, 9)


def glyph_pause(d):
    bar(d, 1, 3)
    bar(d, 6, 8)


def glyph_play(d):
    tri_right(d, 1, 8.5, 0, 9)


def glyph_record(d):
    d.ellipse((px(0.5), px(0.5), px(8.5) - 1, px(8.5) - 1), fill=255)


def glyph_eject(d):
    d.polygon([(px(0), px(5.5)), (px(4.5), px(0.5)), (px(9), px(5.5))], fill=255)
    bar(d, 0, 9, 7, 9)


GLYPHS = (  # left to right, matching BUTTON_XS
    (glyph_previous, GLYPH),
    (glyph_pause, GLYPH),
    (glyph_play, GLYPH),
    (glyph_record, RECORD_RED),
    (glyph_next, GLYPH),
    (glyph_eject, GLYPH),
)


def stamp_glyph(img, draw_fn, colour, left, top):
    mask = glyph_canvas()
    draw_fn(ImageDraw.Draw(mask))
    mask = mask.resize((9, 9), Image.Resampling.BOX)
    img.paste(Image.new("RGB", (9, 9), colour), (left, top), mask)


def draw_buttons(img):
    for x, (fn, colour) in zip(BUTTON_XS, GLYPHS):
        stamp_glyph(img, fn, colour, x + 11 - 4, GLYPH_CY - 4)


def main_skin(panel):
    img = Image.new("RGB", (W, H))
    draw_body(img)
    draw_title_bar(img, panel)
    draw_display_panel(img, panel)
    draw_position_track(img)
    draw_button_row(img)
    draw_volume_well(img)
    draw_buttons(img)
    return img


def hover_frame():
    """23x23 red square ring, soft at both edges, centred on (11, 11); rows 0-1 stay clear
    so the ring never covers the position bar at y 51."""
    size, ss = 23, 8
    big = Image.new("L", (size * ss, size * ss), 0)
    d = ImageDraw.Draw(big)
    # Outer glow, then the solid ring, then the hole; each step a rounded square.
    d.rounded_rectangle(scale_box((2, 2, 21, 21), ss), radius=4 * ss, fill=80)
    d.rounded_rectangle(scale_box((2.75, 2.75, 20.25, 20.25), ss), radius=3 * ss, fill=240)
    d.rounded_rectangle(scale_box((4.5, 4.5, 18.5, 18.5), ss), radius=2 * ss, fill=70)
    d.rounded_rectangle(scale_box((5.5, 5.5, 17.5, 17.5), ss), radius=1.5 * ss, fill=0)
    alpha = mirror_average(big.resize((size, size), Image.Resampling.BOX))
    img = Image.new("RGBA", (size, size), (240, 48, 44, 0))
    img.putalpha(alpha)
    return img


def scale_box(box, s):
    """(left, top, right, bottom) in pixel units to the inclusive supersampled box."""
    x0, y0, x1, y1 = (round(v * s) for v in box)
    return (x0, y0, x1 - 1, y1 - 1)


def mirror_average(alpha):
    """Evens out rounding so the ring is exactly symmetric about its centre."""
    flips = (alpha, alpha.transpose(Image.Transpose.FLIP_LEFT_RIGHT),
             alpha.transpose(Image.Transpose.FLIP_TOP_BOTTOM),
             alpha.transpose(Image.Transpose.ROTATE_180))
    out = Image.new("L", alpha.size)
    out.putdata([round(sum(v) / 4) for v in zip(*(f.getdata() for f in flips))])
    return out


def bar_gradient():
    """3x14 column behind each level bar: bright blue at the top fading to deep blue."""
    img = Image.new("RGBA", (3, 14))
    top, bottom = (44, 128, 226), (8, 66, 156)
    for y in range(14):
        t = y / 13
        rgb = lerp(top, bottom, t)
        a = round(255 - 95 * t)
        for x in range(3):
            img.putpixel((x, y), rgb + (a,))
    return img


def playlist_skin():
    w, h = 250, 330
    img = Image.new("RGB", (w, h), DARK_WELL)
    d = ImageDraw.Draw(img)
    d.rectangle((0, 0, w - 1, h - 1), outline=(96, 98, 104))
    d.rectangle((1, 1, w - 2, h - 2), outline=(44, 46, 50))
    for x in range(8, 242, 2):  # dotted rule under the links of the playlist view
        d.point((x, 32), fill=(78, 80, 86))
    d.line([(8, 325), (241, 325)], fill=(40, 42, 46))
    for x in range(106, 146, 4):  # a short grip at the bottom edge
        d.point((x, 327), fill=(84, 86, 92))
    return img


def save(img, name):
    img.save(os.path.join(OUT, name), optimize=True)


def main():
    os.makedirs(OUT, exist_ok=True)
    save(main_skin(BLUE_PANEL), "main_skin.png")
    save(main_skin(RED_PANEL), "recording_skin.png")
    save(hover_frame(), "hover_frame.png")
    save(bar_gradient(), "bar_gradient.png")
    save(playlist_skin(), "playlist_skin.png")


if __name__ == "__main__":
    main()
