#!/usr/bin/env python3
"""Writes 24-bit BMP pictures for the u830pack tests: NAME WIDTH HEIGHT NOISY_ROWS [SEED [AMPLITUDE]].

The first NOISY_ROWS rows are random bytes and the rest black, so the compressed frame grows
with NOISY_ROWS (about 640 bytes a row) and picks the capacity. With AMPLITUDE the noisy rows
are a busy picture instead: diagonal gradients with noise of up to AMPLITUDE levels, too large
for 128K as it is but not beyond what "make it fit" can take away."""
import random
import struct
import sys


def write_bmp(path, width, height, noisy_rows, seed, amplitude=None):
    rnd = random.Random(seed)
    row_bytes = width * 3
    pad = (4 - row_bytes % 4) % 4
    rows = []
    for y in range(height):
        if y < noisy_rows and amplitude is not None:
            data = bytes(
                max(0, min(255, (x * (c + 1) + y * (3 - c)) // 2 % 256 + rnd.randint(-amplitude, amplitude)))
                for x in range(width)
                for c in range(3))
        elif y < noisy_rows:
            data = bytes(rnd.getrandbits(8) for _ in range(row_bytes))
        else:
            data = bytes(row_bytes)
        rows.append(data + bytes(pad))
    pixels = b"".join(reversed(rows))  # bottom row first
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


if __name__ == "__main__":
    name, w, h, n = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    write_bmp(name, w, h, n,
              int(sys.argv[5]) if len(sys.argv) > 5 else 830,
              int(sys.argv[6]) if len(sys.argv) > 6 else None)
