#!/usr/bin/python3
"""Draws the program's icon, a phone with a tiger-orange striped screen, and writes
resources/windows/u830logo.ico.

The icon holds three images, 16, 32 and 48 pixels square, each 32 bits per pixel with an
alpha channel (the format Windows XP introduced, which every later Windows shows). Each size
is drawn on its own pixel grid rather than scaled from the largest, so that the phone's
edges fall on whole pixels and the small sizes stay sharp; the smallest keeps only what
16 pixels can show. Only the standard library is used, so every machine writes the same bytes.

    tools/make_icon.py [--out DIR] [--preview DIR]   writes windows/u830logo.ico (and DIR/icon-N.png)
    tools/make_icon.py --theme DIR    writes DIR/NxN/apps/u830logo.png for the Linux desktop's
                                      icon theme, N from 16 to 256 (the Debian package's icons)
"""
import argparse
import pathlib
import struct
import zlib

from raster import Canvas, box, circle, clamp, mix, offset, polygon, union

HERE = pathlib.Path(__file__).resolve().parent
OUT = HERE.parent / "windows" / "u830logo.ico"

# The sample picture's fur, so the icon and the tiger agree.
FUR_TOP = (255, 168, 48)
FUR_BOTTOM = (232, 96, 18)
STRIPE = (34, 14, 8)
RIM = (118, 122, 134)
BODY = (38, 40, 48)
DETAIL = (92, 96, 108)

# Per size: the phone's body, its screen (both boxes in pixels), the body's corner radius,
# whether there is room for a rim, the speaker slot and the home button, and the stripes.
LAYOUTS = {
    16: dict(body=(3, 0, 13, 16), radius=2.0, screen=(4, 2, 12, 14), rim=False, details=False, stripes=2),
    32: dict(body=(7, 1, 25, 31), radius=3.5, screen=(9, 5, 23, 26), rim=True, details=True, stripes=2),
    48: dict(body=(10, 2, 38, 46), radius=5.0, screen=(14, 8, 34, 38), rim=True, details=True, stripes=3),
}
# The sizes of the desktop's icon theme (hicolor) beyond those: the 48-pixel drawing scaled,
# its rim as wide as a 48-pixel one looks.
ICON_THEME_SIZES = (16, 32, 48, 64, 128, 256)
for _size in ICON_THEME_SIZES:
    if _size not in LAYOUTS:
        _k = _size / 48
        _base = LAYOUTS[48]
        LAYOUTS[_size] = dict(_base, body=tuple(v * _k for v in _base["body"]), radius=_base["radius"] * _k,
                              screen=tuple(v * _k for v in _base["screen"]), rim_width=_k)
ICO_SIZES = (16, 32, 48)


def stripes(screen, count):
    """Tiger stripes: wedges that reach in from both sides of the screen, tapering to a point."""
    x0, y0, x1, y1 = screen
    w, h = x1 - x0, y1 - y0
    shapes = []
    for i in range(count):
        # Evenly down the screen, each a little lower on the right so they do not read as bars.
        v = (i + 0.75) / (count + 0.5)
        half = h * 0.09 if count > 1 else h * 0.12
        reach = w * (0.42 if count > 1 else 0.45)
        for side in (0, 1):
            vy = y0 + h * v + (h * 0.04 if side else 0.0)
            edge, tip = (x0 - 1, x0 + reach) if side == 0 else (x1 + 1, x1 - reach)
            shapes.append(polygon([(edge, vy - half), (tip, vy + half * 0.3), (edge, vy + half)]))
    return union(*shapes)


def draw(size):
    """Returns the colours (a Canvas) and the alpha (0..1 per pixel) of one image."""
    lay = LAYOUTS[size]
    body = box(*lay["body"], radius=lay["radius"])
    # Colours are painted over the body's own colour, so that the edge pixels, which get
    # their softness from alpha, keep the body's colour and no dark fringe.
    # Without room for a rim, a lighter body keeps the phone apart from a dark taskbar.
    canvas = Canvas(size, size, background=RIM if lay["rim"] else mix(BODY, RIM, 0.45))
    mask = Canvas(size, size, background=(0, 0, 0))
    mask.paint(body, (255, 255, 255))
    if lay["rim"]:
        canvas.paint(offset(body, -lay.get("rim_width", 1.0)), BODY)

    x0, y0, x1, y1 = lay["screen"]
    screen = box(x0, y0, x1, y1, radius=0.5 if size > 16 else 0.0)
    canvas.paint(screen, lambda x, y: mix(FUR_TOP, FUR_BOTTOM, clamp((y - y0) / (y1 - y0))))
    canvas.paint(lambda x, y: max(screen(x, y), stripes(lay["screen"], lay["stripes"])(x, y)), STRIPE)

    if lay["details"]:
        bx0, by0, bx1, by1 = lay["body"]
        cx = (bx0 + bx1) / 2
        slot_w = (x1 - x0) * 0.35
        slot_y = (by0 + y0) / 2 + 0.5
        canvas.paint(box(cx - slot_w / 2, slot_y - 0.6, cx + slot_w / 2, slot_y + 0.6, radius=0.6), DETAIL)
        canvas.paint(circle(cx, (y1 + by1) / 2, (by1 - y1) * 0.22), DETAIL)
    alpha = [p[0] / 255.0 for p in mask.px]
    return canvas, alpha


def bgra_rows(canvas, alpha):
    """Rows of BGRA bytes, top row first; fully transparent pixels are stored as zero."""
    rgb = canvas.rgb_bytes()
    rows = []
    for y in range(canvas.height):
        row = bytearray()
        for x in range(canvas.width):
            i = y * canvas.width + x
            a = int(clamp(alpha[i]) * 255 + 0.5)
            if a == 0:
                row += b"\0\0\0\0"
            else:
                row += bytes((rgb[3 * i + 2], rgb[3 * i + 1], rgb[3 * i], a))
        rows.append(bytes(row))
    return rows


def icon_image(size, rows):
    """One image of the icon: a BITMAPINFOHEADER of twice the height, the colour rows bottom
    up, then the 1-bit AND mask (set where transparent) for programs that ignore alpha."""
    mask_stride = (size + 31) // 32 * 4
    colour = b"".join(reversed(rows))
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x in range(size):
            if row[4 * x + 3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    return header + colour + bytes(mask)


def ico(images):
    """ICONDIR, one ICONDIRENTRY per image, then the images in the same order."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset_ = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset_)
        offset_ += len(data)
    return out + b"".join(data for _, data in images)


def png(size, rows, scale):
    """An enlarged preview with its alpha, to look at the pixels."""
    raw = bytearray()
    for row in rows:
        line = bytearray()
        for x in range(size):
            b, g, r, a = row[4 * x:4 * x + 4]
            line += bytes((r, g, b, a)) * scale
        raw += (b"\0" + bytes(line)) * scale

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    ihdr = struct.pack(">IIBBBBB", size * scale, size * scale, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", type=pathlib.Path, default=OUT.parent, help="output folder")
    parser.add_argument("--preview", type=pathlib.Path, help="folder for enlarged PNG views")
    parser.add_argument("--theme", type=pathlib.Path, help="icon theme folder for the PNG sizes (only those)")
    args = parser.parse_args()

    if args.theme:
        for size in ICON_THEME_SIZES:
            folder = args.theme / ("%dx%d" % (size, size)) / "apps"
            folder.mkdir(parents=True, exist_ok=True)
            (folder / "u830logo.png").write_bytes(png(size, bgra_rows(*draw(size)), 1))
        return

    images = []
    for size in ICO_SIZES:
        rows = bgra_rows(*draw(size))
        images.append((size, icon_image(size, rows)))
        if args.preview:
            args.preview.mkdir(parents=True, exist_ok=True)
            (args.preview / ("icon-%d.png" % size)).write_bytes(png(size, rows, 384 // size))
    (args.out / OUT.name).write_bytes(ico(images))


if __name__ == "__main__":
    main()
