#!/usr/bin/python3
"""Builds the Glyphwire TrueType font (assets/font/Glyphwire.ttf) from glyphwire.txt.

Each glyph's bitmap is traced into one outline per connected run of pixel edges, so the font
holds clean, non-overlapping contours whose every point lies on the 100-unit pixel grid.

Run from anywhere: /usr/bin/python3 assets/tools/make_font.py
"""
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.misc.timeTools import timestampFromString
from fontTools.pens.ttGlyphPen import TTGlyphPen

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "glyphwire.txt")
OUT = os.path.join(os.path.dirname(HERE), "font", "Glyphwire.ttf")

PIXEL = 100  # font units per pixel
ROWS_ABOVE = 11  # rows 0..10 stand above the baseline
UNITS_PER_EM = 13 * PIXEL
ASCENT = ROWS_ABOVE * PIXEL
DESCENT = 2 * PIXEL
SPACE_ADVANCE = 4  # pixels, for a glyph without rows
FAMILY = "Glyphwire"
VERSION = "1.000"
# A fixed date, so running the script again gives the same bytes.
STAMP = timestampFromString("Mon Jan  1 00:00:00 2024")


class Glyph:
    def __init__(self, char, top):
        self.char = char
        self.top = top
        self.rows = []

    def width(self):
        return max((len(r) for r in self.rows), default=0)

    def advance(self):
        return self.width() + 1 if self.rows else SPACE_ADVANCE


def parse_char(text):
    if text.upper().startswith("U+") and len(text) > 2:
        return chr(int(text[2:], 16))
    if len(text) != 1:
        raise ValueError(f"not one character: {text!r}")
    return text


def is_bitmap_row(line):
    return line != "" and set(line) <= {".", "#"}


def parse(path):
    """Returns (glyphs by character, aliases as (character, target character))."""
    glyphs, aliases, current = {}, [], None
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if current is not None and is_bitmap_row(line):
                current.rows.append(line)
                continue
            current = None
            if line.startswith("@ "):
                _, char, top = line.split(" ")
                current = Glyph(parse_char(char), int(top))
                if current.char in glyphs:
                    sys.exit(f"{path}:{number}: {char} defined twice")
                glyphs[current.char] = current
            elif line.startswith("= "):
                _, char, target = line.split(" ")
                aliases.append((parse_char(char), parse_char(target)))
            elif line and not line.startswith("#"):
                sys.exit(f"{path}:{number}: cannot read {line!r}")
    return glyphs, aliases


def pixel_edges(glyph):
    """Directed edges around every ink pixel, clockwise in y-up font space; an edge shared by
    two ink pixels appears once each way and cancels."""
    edges = set()
    for r, row in enumerate(glyph.rows):
        y0 = (ROWS_ABOVE - glyph.top - r - 1) * PIXEL
        y1 = y0 + PIXEL
        for c, bit in enumerate(row):
            if bit != "#":
                continue
            x0, x1 = c * PIXEL, (c + 1) * PIXEL
            for edge in (((x0, y0), (x0, y1)), ((x0, y1), (x1, y1)),
                         ((x1, y1), (x1, y0)), ((x1, y0), (x0, y0))):
                reverse = (edge[1], edge[0])
                if reverse in edges:
                    edges.remove(reverse)
                else:
                    edges.add(edge)
    return edges


def trace_loops(edges):
    """Chains directed edges into closed loops. Any chaining gives the same winding, so
    where two pixels touch at a corner the first free edge is taken."""
    outgoing = {}
    for a, b in sorted(edges):
        outgoing.setdefault(a, []).append(b)
    loops = []
    while outgoing:
        start = min(outgoing)
        loop, point = [start], start
        while True:
            nexts = outgoing[point]
            following = nexts.pop(0)
            if not nexts:
                del outgoing[point]
            if following == start:
                break
            loop.append(following)
            point = following
        loops.append(drop_straight_points(loop))
    return loops


def drop_straight_points(loop):
    kept = []
    n = len(loop)
    for i, (x, y) in enumerate(loop):
        px, py = loop[i - 1]
        nx, ny = loop[(i + 1) % n]
        if (x - px) * (ny - y) - (y - py) * (nx - x) != 0:
            kept.append((x, y))
    return kept


def draw_outline(glyph):
    pen = TTGlyphPen(None)
    for loop in trace_loops(pixel_edges(glyph)):
        pen.moveTo(loop[0])
        for point in loop[1:]:
            pen.lineTo(point)
        pen.closePath()
    return pen.glyph()


def notdef_glyph():
    g = Glyph(None, 2)
    g.rows = ["#####"] + ["#...#"] * 7 + ["#####"]
    return g


def glyph_name(char):
    if char == " ":
        return "space"
    return f"uni{ord(char):04X}"


def build(glyphs, aliases):
    order = [".notdef"] + [glyph_name(c) for c in sorted(glyphs)]
    cmap = {ord(c): glyph_name(c) for c in glyphs}
    for char, target in aliases:
        if target not in glyphs:
            sys.exit(f"alias {char} -> {target}: no such glyph")
        cmap[ord(char)] = glyph_name(target)

    outlines = {".notdef": draw_outline(notdef_glyph())}
    metrics = {".notdef": (notdef_glyph().advance() * PIXEL, 0)}
    for char, glyph in glyphs.items():
        name = glyph_name(char)
        outlines[name] = draw_outline(glyph)
        metrics[name] = (glyph.advance() * PIXEL, 0)

    fb = FontBuilder(UNITS_PER_EM, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(outlines)
    # The left side bearing of every glyph is its xMin; fontBuilder wants it in hmtx.
    glyf = fb.font["glyf"]
    fb.setupHorizontalMetrics(
        {n: (adv, getattr(glyf[n], "xMin", 0)) for n, (adv, _) in metrics.items()})
    fb.setupHorizontalHeader(ascent=ASCENT, descent=-DESCENT, lineGap=0)
    fb.setupNameTable(name_strings())
    fb.setupOS2(**os2_fields())
    fb.setupPost(isFixedPitch=0, underlinePosition=-PIXEL, underlineThickness=PIXEL)
    fb.setupHead(unitsPerEm=UNITS_PER_EM, fontRevision=float(VERSION), created=STAMP,
                 modified=STAMP, flags=0x0009)  # baseline at y 0, whole-pixel sizes
    fb.setupMaxp()
    return fb


def name_strings():
    return {
        "copyright": "Glyphwire, drawn for RadioTolk on a 13-pixel grid",
        "familyName": FAMILY,
        "styleName": "Regular",
        "uniqueFontIdentifier": f"{FAMILY}-Regular-{VERSION}",
        "fullName": FAMILY,
        "psName": f"{FAMILY}-Regular",
        "version": f"Version {VERSION}",
        "designer": "RadioTolk",
        "description": "A pixel-grid display face: Latin, Cyrillic, digits and punctuation, "
                       "crisp at 13 pixels to the em (10 pt at 96 dpi).",
    }


def os2_fields():
    return {
        "version": 4,
        "usWeightClass": 400,
        "usWidthClass": 5,
        "fsType": 0,  # installable: the player writes it to the fonts folder
        "achVendID": "RTLK",
        "fsSelection": 0x0040,  # REGULAR
        "sTypoAscender": ASCENT,
        "sTypoDescender": -DESCENT,
        "sTypoLineGap": 0,
        "usWinAscent": ASCENT,
        "usWinDescent": DESCENT,
        "sxHeight": 6 * PIXEL,
        "sCapHeight": 9 * PIXEL,
        "usDefaultChar": 0,
        "usBreakChar": 0x20,
        "usMaxContext": 1,
        "ulUnicodeRange1": (1 << 0) | (1 << 1) | (1 << 9) | (1 << 31),  # Latin, Cyrillic, punct.
        "ulCodePageRange1": (1 << 0) | (1 << 2),  # 1252 Latin 1, 1251 Cyrillic
    }


def main():
    glyphs, aliases = parse(SOURCE)
    fb = build(glyphs, aliases)
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    fb.font.recalcTimestamp = False
    fb.font.save(OUT)
    print(f"{OUT}: {len(glyphs)} glyphs, {len(fb.font['cmap'].getBestCmap())} characters")


if __name__ == "__main__":
    main()
