#!/usr/bin/env python3
"""Checks a picture u830pack extracted against its slot: IMAGE OFFSET PICTURE.

IMAGE is a logo image (or a backup), OFFSET the slot's offset; the slot's gzip member is
inflated here with Python's gzip, and PICTURE (a 24-bit BMP, or an 8-bit RGB PNG decoded here
with zlib alone) must give back exactly its RGB565 frame. Exit status 0 when it does."""
import gzip
import struct
import sys
import zlib

WIDTH, HEIGHT = 320, 480


def slot_frame(image, offset):
    assert image[offset:offset + 4] == b"OGOL", "no slot there"
    (size,) = struct.unpack_from("<I", image, offset + 4)
    return gzip.decompress(image[offset + 8:offset + 8 + size])


def bmp_rows(data):
    assert data[:2] == b"BM"
    (pixels,) = struct.unpack_from("<I", data, 10)
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    assert bits == 24 and width == WIDTH and abs(height) == HEIGHT, (width, height, bits)
    stride = (width * 3 + 3) // 4 * 4
    rows = []
    for y in range(HEIGHT):
        at = pixels + (y if height < 0 else HEIGHT - 1 - y) * stride
        row = data[at:at + width * 3]
        rows.append(bytes(v for x in range(width) for v in (row[3 * x + 2], row[3 * x + 1], row[3 * x])))
    return rows


def png_rows(data):
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat, header = 8, b"", None
    while at < len(data):
        (length,) = struct.unpack_from(">I", data, at)
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        assert zlib.crc32(kind + body) == struct.unpack_from(">I", data, at + 8 + length)[0], "CRC"
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert (width, height, depth, colour, interlace) == (WIDTH, HEIGHT, 8, 2, 0), header
    raw, stride, rows, prev = zlib.decompress(idat), WIDTH * 3, [], bytearray(WIDTH * 3)
    for y in range(HEIGHT):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 3] if i >= 3 else 0
            b, c = prev[i], prev[i - 3] if i >= 3 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return rows


def main():
    image, offset, picture = open(sys.argv[1], "rb").read(), int(sys.argv[2], 0), open(sys.argv[3], "rb").read()
    rows = png_rows(picture) if picture[:4] == b"\x89PNG" else bmp_rows(picture)
    words = bytearray()
    for row in rows:
        for x in range(WIDTH):
            r, g, b = row[3 * x:3 * x + 3]
            words += struct.pack("<H", (r >> 3) << 11 | (g >> 2) << 5 | b >> 3)
    if bytes(words) != slot_frame(image, offset):
        sys.exit("the picture is not the slot's frame")


if __name__ == "__main__":
    main()
