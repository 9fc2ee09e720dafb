#!/usr/bin/python3
"""Draws the waiting window's animation: eight dots on a circle, the bright one going round.

Writes windows/images/loading.gif (100 x 100 pixels, 8 frames, looping). Only the standard
library: a small GIF89a writer with its LZW coder.
"""
import math
import struct
import sys

SIZE = 100
FRAMES = 8
# White background, then the dot shades from faint to the brand blue.
PALETTE = [(255, 255, 255), (214, 224, 240), (170, 190, 225), (120, 150, 205), (60, 100, 180), (20, 60, 150),
           (0, 0, 0), (0, 0, 0)]


def frame(step):
    pixels = bytearray(SIZE * SIZE)
    for dot in range(8):
        angle = 2 * math.pi * dot / 8 - math.pi / 2
        cx = SIZE / 2 + 32 * math.cos(angle)
        cy = SIZE / 2 + 32 * math.sin(angle)
        age = (step - dot) % 8
        shade = max(1, 5 - age)
        radius = 9 if age == 0 else 7
        for y in range(int(cy - radius - 1), int(cy + radius + 2)):
            for x in range(int(cx - radius - 1), int(cx + radius + 2)):
                if 0 <= x < SIZE and 0 <= y < SIZE and (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius:
                    pixels[y * SIZE + x] = shade
    return bytes(pixels)


def lzw(data, min_size):
    clear, end = 1 << min_size, (1 << min_size) + 1
    table = {bytes([i]): i for i in range(clear)}
    size, next_code = min_size + 1, end + 1
    bits, nbits, out = 0, 0, bytearray()

    def emit(code):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    emit(clear)
    prefix = b""
    for value in data:
        candidate = prefix + bytes([value])
        if candidate in table:
            prefix = candidate
            continue
        emit(table[prefix])
        if next_code < 4096:
            table[candidate] = next_code
            next_code += 1
            if next_code > (1 << size) and size < 12:
                size += 1
        else:
            emit(clear)
            table = {bytes([i]): i for i in range(clear)}
            size, next_code = min_size + 1, end + 1
        prefix = bytes([value])
    emit(table[prefix])
    emit(end)
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)


def main(path):
    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", SIZE, SIZE, 0xF2, 0, 0)  # global table of 8 colours
    for r, g, b in PALETTE:
        out += bytes([r, g, b])
    out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"  # loop for ever
    for step in range(FRAMES):
        out += b"\x21\xF9\x04\x04" + struct.pack("<H", 12) + b"\x00\x00"  # 120 ms, keep
        out += b"\x2C" + struct.pack("<HHHHB", 0, 0, SIZE, SIZE, 0)
        data = lzw(frame(step), 3)
        out.append(3)
        for i in range(0, len(data), 255):
            chunk = data[i:i + 255]
            out.append(len(chunk))
            out += chunk
        out.append(0)
    out += b"\x3B"
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "windows/images/loading.gif")
