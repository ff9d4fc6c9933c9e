#!/usr/bin/python3
"""Composes mock-ups of both windows from the skins and the font, the way the player lays
them out, so the artwork can be judged before the program runs.

/usr/bin/python3 assets/tools/preview.py [output folder, default /tmp]
writes preview_main.png, preview_recording.png, preview_playlist.png and glyphwire_sample.png.
"""
import math
import os
import sys

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.dirname(HERE)
SANS = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"
TEXT = (200, 200, 200)


def skin(name):
    return Image.open(os.path.join(ASSETS, "skins", name)).convert("RGBA")


def glyphwire():
    return ImageFont.truetype(os.path.join(ASSETS, "font", "Glyphwire.ttf"), 13)


def ticker(img, text, back, front):
    strip = Image.new("RGB", (226, 14), back)
    ImageDraw.Draw(strip).text((20, 0), text, font=glyphwire(), fill=front)
    img.paste(strip, (12, 13))


def centred_text(img, box, text, font, back, front):
    x, y, w, h = box
    panel = Image.new("RGB", (w, h), back)
    d = ImageDraw.Draw(panel)
    tw = d.textlength(text, font=font)
    d.text(((w - tw) // 2, 0), text, font=font, fill=front)
    img.paste(panel, (x, y))


def level_bars(img, back, front, clear):
    column = skin("bar_gradient.png").convert("RGB").resize((111, 17), Image.NEAREST)
    for k in range(54):
        v = round(abs(math.sin(k * 0.37)) * 11 * (1 - k / 80)) + 1
        bar = column.crop((0, 0, 1, 13))
        d = ImageDraw.Draw(bar)
        if clear:
            d.rectangle((0, 0, 0, 12), fill=back)
        d.rectangle((0, 13 - v, 0, 12), fill=front)
        if v // 6:
            d.rectangle((0, 13 - v, 0, 13 - v + v // 6 - 1), fill=(255, 255, 255))
        img.paste(bar, (128 + 2 * k, 29))


def volume_bar(img, percent):
    bar = Image.new("RGB", (90, 8), (24, 24, 24))
    d = ImageDraw.Draw(bar)
    if percent:
        d.rectangle((0, 0, percent - 1, 4), fill=(158, 157, 132))
    for x in range(1, 108, 2):
        d.line([(x, 0), (x, 5)], fill=(24, 24, 24))
    d.line([(0, 0), (0, 4)], fill=(158, 157, 132))
    d.line([(0, 7), (100, 7)], fill=(71, 71, 71))
    img.paste(bar, (135, 57))
    value = Image.new("RGB", (15, 10), (24, 24, 24))
    ImageDraw.Draw(value).text((0, -1), str(percent), font=ImageFont.truetype(SANS, 9),
                               fill=(158, 157, 132))
    img.paste(value, (230, 55))


def position_bar(img, fraction):
    bar = Image.new("RGB", (228, 1), (24, 24, 24))
    ImageDraw.Draw(bar).line([(0, 0), (int(228 * fraction) - 1, 0)], fill=(101, 101, 101))
    img.paste(bar, (11, 51))


def close_link(img):
    ImageDraw.Draw(img).text((244, -1), "*", font=ImageFont.truetype(SANS, 9), fill=(0, 0, 0))


def main_window(recording):
    img = skin("recording_skin.png" if recording else "main_skin.png")
    back, front = ((255, 26, 25), (255, 255, 255)) if recording else ((9, 93, 197), TEXT)
    ticker(img, "Радио Рокс.....Кино - Группа крови';", back, front)
    if recording:
        centred_text(img, (13, 29, 111, 15), "Запись: 00:01:4", ImageFont.truetype(SANS, 11),
                     back, front)
    else:
        centred_text(img, (13, 29, 111, 15), "Радио Рокс", glyphwire(), (9, 93, 197), TEXT)
    level_bars(img, back, front, recording)
    volume_bar(img, 50)
    position_bar(img, 0.4)
    close_link(img)
    img.alpha_composite(skin("hover_frame.png"), (51, 50))
    return img.convert("RGB")


def playlist_window():
    img = skin("playlist_skin.png").convert("RGB")
    d = ImageDraw.Draw(img)
    font = ImageFont.truetype(SANS, 11)
    d.text((30, 9), "Открыть mp3", font=font, fill=(95, 95, 95))
    d.text((130, 9), "Список станций FM", font=font, fill=(95, 95, 95))
    d.rectangle((8, 42, 241, 323), fill=(24, 24, 24))
    for i, name in enumerate(["01 - Intro.mp3", "02 - Кукушка.mp3", "03 - Звезда.mp3",
                              "04 - Пачка сигарет.mp3", "05 - Спокойная ночь.mid"]):
        if i == 1:
            d.rectangle((8, 42 + 13 * i, 241, 54 + 13 * i), fill=(51, 153, 255))
        d.text((10, 42 + 13 * i), name, font=font, fill=(95, 95, 95) if i != 1 else TEXT)
    return img


def sample():
    lines = ["...RADIO TOLK...  ...Onlain FM radio...  ...Каналов-0...0 kHz...",
             "Съешь же ещё этих мягких французских булок, да выпей чаю. №42",
             "The quick brown fox jumps over the lazy dog. 0123456789 «»—…"]
    img = Image.new("RGB", (460, 16 * len(lines) + 6), (9, 93, 197))
    d = ImageDraw.Draw(img)
    for i, line in enumerate(lines):
        d.text((4, 3 + 16 * i), line, font=glyphwire(), fill=TEXT)
    return img


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "/tmp"
    both = Image.new("RGB", (250, 73 + 2 + 330), (0, 0, 0))
    both.paste(main_window(False), (0, 0))
    both.paste(playlist_window(), (0, 75))
    main_window(False).save(os.path.join(out, "preview_main.png"))
    main_window(True).save(os.path.join(out, "preview_recording.png"))
    both.save(os.path.join(out, "preview_playlist.png"))
    sample().save(os.path.join(out, "glyphwire_sample.png"))
    for name in ("preview_main", "preview_recording"):
        im = Image.open(os.path.join(out, name + ".png"))
        im.resize((im.width * 4, im.height * 4), Image.NEAREST).save(
            os.path.join(out, name + "_x4.png"))


if __name__ == "__main__":
    main()
