#!/usr/bin/env python3
"""Makes the fuzz targets' seeds: a few valid inputs and near misses for each target,
one file each, in OUT/<target>/. Only the standard library is used."""

import argparse
import gzip
import io
import pathlib
import struct
import warnings
import zipfile
import zlib


def getpinyin_seeds():
    """Options and maximum length (two little-endian int32), then GBK bytes."""
    texts = [
        "my pic.jpg", "猛虎.jpg", "张三 2.bmp", "长城.jpg", "ＬＯＧＯ１.jpg", "ｌｏｇｏ.jpg",
        "①号α.bmp", "佛.jpg", "\u3000开机.jpg", "手机开机画面(1).jpg", "中国人", "Θ", "Ⅻ",
        "佛像", "ａ！", "丂啊座亍齄龥", "绿女嗯诶",
    ]
    raw = [
        b"", b"AB\xb0", b"\xb01", b"\xa6\xe0\xa6\xb9", b"\xa2\xab\xa2\xe3\xa2\xfe\xa2\xa0",
        b"\xff\xff\xa2\xff\x81\x7f\xfe\xff\xfe\x40", b"A" * 150,
    ]
    params = [(5, 100), (0, 100), (1, 100), (2, 100), (4, 100), (7, 3), (5, 0), (-1, 100), (0x7ffffff8, 8)]
    seeds = {}
    n = 0
    for i, text in enumerate([t.encode("gbk") for t in texts] + raw):
        options, max_length = params[i % len(params)]
        seeds[f"text{n:02}"] = struct.pack("<ii", options, max_length) + text
        n += 1
    return seeds


def zip_bytes(entries, comment=b""):
    warnings.filterwarnings("ignore", "Duplicate name")  # same_names is made on purpose
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        for name, data, method in entries:
            info = zipfile.ZipInfo(name, date_time=(2010, 1, 1, 0, 0, 0))
            info.compress_type = method
            z.writestr(info, data)
        z.comment = comment
    return out.getvalue()


def zip_seeds(script):
    stored, deflated = zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED
    logo = bytes((i * 7 + i // 251) & 0xFF for i in range(3000))
    package = zip_bytes([
        ("META-INF/com/google/android/update-binary", b"\x7fELF" + bytes(60), deflated),
        ("META-INF/com/google/android/updater-script", script, deflated),
        ("logo_new.img", logo, deflated),
        ("version.xml", b"<version>1</version>\n", stored),
    ])
    seeds = {
        "package": package,
        "stored": zip_bytes([("a", b"hello\n", stored), ("b/", b"", stored)]),
        "deflated": zip_bytes([("zeros", bytes(40000), deflated)]),
        "empty_entry": zip_bytes([("empty", b"", deflated)]),
        "comment": zip_bytes([("x", b"x" * 100, deflated)], comment=b"PK\x05\x06 a comment"),
        "no_entries": zip_bytes([]),
        "same_names": zip_bytes([("a", b"1", stored), ("a", b"22", stored)]),
    }
    # Near misses: cut short, and a byte changed in the data, the local header and the directory.
    seeds["truncated"] = package[: len(package) // 2]
    flipped = bytearray(package)
    flipped[100] ^= 0x01
    seeds["flipped_data"] = bytes(flipped)
    damaged = bytearray(seeds["stored"])
    damaged[26] ^= 0x01  # the local header's name length
    seeds["local_header"] = bytes(damaged)
    return seeds


def script_seeds(script):
    return {
        "template": script,
        "branches": b'if package_extract_file("logo_new.img", "/tmp/a") then\n'
                    b'  write_raw_image("/tmp/a", "logo") || ui_print("failed")\n'
                    b'else\n  assert(!"no image")\nendif;\ndelete("/tmp/a", "/tmp/b");\n',
        "operators": b'ui_print("a" + "b" == "ab" && !("x" != "x") || "" , "\\x41\\n\\t\\"\\\\");\n'
                     b'# a comment\nassert(ui_print(), "t");',
        "too_large": b'package_extract_file("logo_new.img", "/b") && write_raw_image("/b", "boot");',
        "worn_block": b'package_extract_file("logo_new.img", "/c"); write_raw_image("/c", "cache"); '
                      b'package_extract_file("small.img", "/s"); assert(write_raw_image("/s", "cache"));',
        "small": b'package_extract_file("small.img", "s"); write_raw_image("s", "logo"); '
                 b'package_extract_file("empty", "e"); write_raw_image("e", "logo"); delete("s", "e", "s");',
        "missing": b'package_extract_file("none", "/x"); write_raw_image("/x", "nowhere"); '
                   b'assert(write_raw_image("/x", "logo"));',
        "nul_name": b'package_extract_file("logo_new.img\\x00", "/a");',
        "long_print": b'ui_print("' + "长".encode() * 400 + b'\\n' + b"y" * 1500 + b'");',
        "bad_call": b'unknown("x");',
        "bad_arity": b'write_raw_image("a");',
        "unterminated": b'ui_print("abc',
        "else_only": b'if "" then ui_print("a") endif; if "t" then "x" else "y" endif',
    }


def bmp_file(width, height, bits, pixels, palette=b"", info_size=40, compression=0, masks=b"",
             top_down=False):
    """A BMP with the given info header size; pixels are the already packed rows."""
    if info_size == 12:
        info = struct.pack("<IHHHH", 12, width, height, 1, bits)
    else:
        info = struct.pack("<IiiHHIIiiII", info_size, width, -height if top_down else height, 1, bits,
                           compression, len(pixels), 2835, 2835, len(palette) // 4, 0)
        if info_size >= 56:  # V3 and later headers carry the masks themselves
            info += (masks or bytes(16)).ljust(16, b"\0")
            masks = b""
        info += bytes(info_size - len(info))
    offset = 14 + info_size + len(masks) + len(palette)
    head = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    return head + info + masks + palette + pixels


def rows(width, height, bits, value):
    """Packed rows, each padded to 4 bytes, filled from value(x, y) (a byte string per pixel
    for 16 bits and up, an index otherwise)."""
    out = bytearray()
    for y in range(height):
        row = bytearray()
        if bits >= 16:
            for x in range(width):
                row += value(x, y)
        else:
            per_byte = 8 // bits
            for x0 in range(0, width, per_byte):
                b = 0
                for i in range(per_byte):
                    idx = value(x0 + i, y) if x0 + i < width else 0
                    b |= (idx & ((1 << bits) - 1)) << (8 - bits * (i + 1))
                row.append(b)
        row += bytes(-len(row) % 4)
        out += row
    return bytes(out)


def bmp_seeds():
    w, h = 7, 5
    grey = b"".join(struct.pack("<BBBB", i * 16, 255 - i * 16, i * 8, 0) for i in range(16))
    seeds = {
        "bgr24": bmp_file(w, h, 24, rows(w, h, 24, lambda x, y: bytes((x * 30, y * 50, (x + y) * 20)))),
        "top_down24": bmp_file(w, h, 24, rows(w, h, 24, lambda x, y: bytes((x, y, 9))), top_down=True),
        "os2_24": bmp_file(w, h, 24, rows(w, h, 24, lambda x, y: bytes((1, 2, 3))), info_size=12),
        "pal8": bmp_file(w, h, 8, rows(w, h, 8, lambda x, y: (x + y) % 16), palette=grey),
        "pal4": bmp_file(w, h, 4, rows(w, h, 4, lambda x, y: (x * y) % 16), palette=grey),
        "pal1": bmp_file(w, h, 1, rows(w, h, 1, lambda x, y: (x ^ y) & 1), palette=grey[:8]),
        "rgb555": bmp_file(w, h, 16, rows(w, h, 16, lambda x, y: struct.pack("<H", x * 1000 + y))),
        "rgb565_masks": bmp_file(w, h, 16, rows(w, h, 16, lambda x, y: struct.pack("<H", x * 2000 + y)),
                                 compression=3, masks=struct.pack("<III", 0xF800, 0x07E0, 0x001F)),
        "xrgb32": bmp_file(w, h, 32, rows(w, h, 32, lambda x, y: bytes((x, y, x + y, 0xFF)))),
        "v5_masks32": bmp_file(w, h, 32, rows(w, h, 32, lambda x, y: bytes((x, y, 7, 0))), info_size=124,
                               compression=3, masks=struct.pack("<III", 0xFF0000, 0xFF00, 0xFF)),
        # RLE8: a run, literal pixels, a delta, end of line, end of bitmap.
        "rle8": bmp_file(w, h, 8, bytes((3, 1, 0, 3, 2, 3, 4, 0, 0, 0, 2, 1, 1, 0, 0, 4, 5, 0, 1)),
                         palette=grey, compression=1),
        "rle4": bmp_file(w, h, 4, bytes((4, 0x12, 0, 3, 0x34, 0x50, 0, 0, 3, 0x67, 0, 1)),
                         palette=grey, compression=2),
    }
    whole = seeds["bgr24"]
    seeds["cut_half"] = whole[: len(whole) // 2]
    return seeds


def jpeg_seeds(jpeg):
    """The sample picture and near misses: cut short, stray bytes between segments, a scan
    closed early by an end marker."""
    seeds = {"sample": jpeg, "cut": jpeg[: len(jpeg) // 2]}
    sos = jpeg.find(b"\xff\xda")
    if sos > 0:
        seeds["stray_bytes"] = jpeg[:sos] + b"\x00\x11\x22" + jpeg[sos:]
        seeds["scan_cut"] = jpeg[: sos + (len(jpeg) - sos) // 3] + b"\xff\xd9"
    return seeds


def logo_slot(member, room):
    """An "OGOL" slot: the header, the member and 0xFF up to room bytes."""
    slot = b"OGOL" + struct.pack("<I", len(member)) + member
    return slot + b"\xff" * max(0, room - len(slot))


def inspect_seeds(logo, package):
    """Packages, logo images and backups as the program opens them, and near misses: a package
    cut short, slots whose member is no frame, a backup with more slots, other files."""
    frame = bytes((i // 640 * 3 + i % 9) & 0xFF for i in range(307200))
    member = gzip.compress(frame, 9, mtime=0)
    image = logo_slot(member, 131072) + logo[131072:]
    seeds = {
        "package": package,
        "package_cut": package[: len(package) // 2],
        "logo": logo,
        "image": image,
        "image_short": image[:100000],
        "backup": image + logo_slot(member, 65536) + bytes(range(256)) * 256,
        "slot_not_frame": logo_slot(gzip.compress(frame[:1000], 9, mtime=0), 262144),
        "slot_past_end": b"OGOL" + struct.pack("<I", 300000) + member,
        "slot_zero": b"OGOL" + bytes(262140),
        "stored_zip": zip_bytes([("logo_new.img", image, zipfile.ZIP_STORED)]),
        "empty_zip": zip_bytes([]),
        "text": b"neither a package nor an image\n",
    }
    return seeds


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png_file(width, height, color_type, depth, rows, palette=b"", trns=b"", interlace=0):
    """rows: the filtered scan lines (each with its filter byte), as the file holds them."""
    out = b"\x89PNG\r\n\x1a\n"
    out += png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, color_type, 0, 0, interlace))
    if palette:
        out += png_chunk(b"PLTE", palette)
    if trns:
        out += png_chunk(b"tRNS", trns)
    out += png_chunk(b"IDAT", zlib.compress(rows))
    return out + png_chunk(b"IEND", b"")


def png_seeds():
    """A few colour types and depths, interlaced, and near misses: cut short, a bad CRC."""
    rgb = b"".join(b"\x00" + bytes((x * 7 + y * 3) & 0xFF for x in range(8 * 3)) for y in range(6))
    seeds = {
        "rgb8": png_file(8, 6, 2, 8, rgb),
        "rgba16": png_file(3, 2, 6, 16, b"".join(b"\x01" + bytes(range(y, y + 24)) for y in range(2))),
        "gray1": png_file(9, 3, 0, 1, b"\x00\xaa\x80" * 3),
        "gray_alpha8": png_file(4, 2, 4, 8, b"\x02" + bytes(8) + b"\x03" + bytes(range(8))),
        "palette4_trns": png_file(5, 2, 3, 4, b"\x00\x01\x23\x40" * 2, palette=bytes(range(48)),
                                  trns=b"\x00\x80"),
        # Adam7: each pass's rows in turn; a 1 × 1 picture has only the first pass.
        "interlaced": png_file(1, 1, 2, 8, b"\x00\x10\x20\x30", interlace=1),
    }
    whole = seeds["rgb8"]
    seeds["cut"] = whole[: len(whole) - 20]
    seeds["bad_crc"] = whole[:40] + bytes([whole[40] ^ 1]) + whole[41:]
    return seeds


def exif_seeds(jpeg):
    """JPEG starts with an EXIF segment in both byte orders, and near misses."""
    def tiff(order, entries, ifd=8):
        u16 = (lambda v: struct.pack(order + "H", v))
        u32 = (lambda v: struct.pack(order + "I", v))
        body = (b"II" if order == "<" else b"MM") + u16(42) + u32(ifd) + bytes(ifd - 8) + u16(len(entries))
        for tag, kind, count, value in entries:
            body += u16(tag) + u16(kind) + u32(count) + u16(value) + b"\0\0"
        return body + u32(0)

    def with_app1(payload):
        return b"\xff\xd8" + b"\xff\xe1" + struct.pack(">H", len(payload) + 2) + payload + jpeg[2:]

    return {
        "intel6": with_app1(b"Exif\0\0" + tiff("<", [(0x010F, 2, 4, 0), (0x0112, 3, 1, 6)])),
        "motorola8": with_app1(b"Exif\0\0" + tiff(">", [(0x0112, 3, 1, 8)], ifd=12)),
        "long_type": with_app1(b"Exif\0\0" + tiff("<", [(0x0112, 4, 1, 3)])),
        "count_too_big": with_app1(b"Exif\0\0" + tiff("<", [(0x0112, 3, 1, 3)])[:12] + b"\xff\xff"),
        "xmp_first": with_app1(b"http://ns.adobe.com/xap/1.0/\0<x/>")[:-len(jpeg) + 2]
        + with_app1(b"Exif\0\0" + tiff("<", [(0x0112, 3, 1, 5)]))[2:],
        "plain": jpeg,
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--script", required=True, type=pathlib.Path, help="the template's updater-script")
    parser.add_argument("--jpeg", required=True, type=pathlib.Path, help="a JPEG picture to start from")
    parser.add_argument("--logo", required=True, type=pathlib.Path, help="the base logo image")
    parser.add_argument("--package", required=True, type=pathlib.Path, help="the template package")
    parser.add_argument("out", type=pathlib.Path)
    args = parser.parse_args()
    script = args.script.read_bytes()
    for target, seeds in (("getpinyin", getpinyin_seeds()), ("zip_reader", zip_seeds(script)),
                          ("updater_script", script_seeds(script)), ("bmp_reader", bmp_seeds()),
                          ("jpeg_reader", jpeg_seeds(args.jpeg.read_bytes())), ("png_reader", png_seeds()),
                          ("exif_orientation", exif_seeds(args.jpeg.read_bytes())),
                          ("inspect", inspect_seeds(args.logo.read_bytes(), args.package.read_bytes()))):
        folder = args.out / target
        folder.mkdir(parents=True, exist_ok=True)
        for name, data in seeds.items():
            (folder / name).write_bytes(data)


if __name__ == "__main__":
    main()
