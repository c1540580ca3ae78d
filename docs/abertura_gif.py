#!/usr/bin/env python3
"""Writes the splash animation src/shell/UfrmAbertura.gif: 500 x 500, a paw print that appears
pad by pad over a growing disc. The file carries a loop instruction (loop forever); the splash
still plays it once. Usage: python3 docs/abertura_gif.py [output]"""
import struct
import sys

W = H = 500
PALETTE = [
    (0x20, 0x40, 0x04),  # 0: the window's transparent colour (0x040220 as BGR)
    (0xF5, 0xF1, 0xE8),  # 1: background
    (0x2E, 0x7D, 0x6B),  # 2: disc
    (0xFF, 0xFF, 0xFF),  # 3: paw
    (0xE0, 0x8E, 0x3C),  # 4: ring
] + [(0, 0, 0)] * 11


def lzw(pixels, min_size):
    """GIF's variable-length LZW, codes packed least significant bit first."""
    clear, end = 1 << min_size, (1 << min_size) + 1
    out, acc, nbits = bytearray(), 0, 0

    def emit(code, size):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    def reset():
        return {bytes([i]): i for i in range(clear)}, end + 1, min_size + 1

    table, nxt, size = reset()
    emit(clear, size)
    cur = b""
    for p in pixels:
        cand = cur + bytes([p])
        if cand in table:
            cur = cand
            continue
        emit(table[cur], size)
        if nxt < 4096:
            table[cand] = nxt
            nxt += 1
            if nxt > (1 << size) and size < 12:
                size += 1
        else:
            emit(clear, size)
            table, nxt, size = reset()
        cur = bytes([p])
    if cur:
        emit(table[cur], size)
    emit(end, size)
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def frame(step, steps):
    t = step / (steps - 1)
    cx = cy = 250
    disc = 60 + int(150 * min(1.0, t * 1.6))
    pads = [(250, 300, 70, 58), (165, 205, 30, 36), (215, 165, 30, 38), (285, 165, 30, 38), (335, 205, 30, 36)]
    shown = pads[: max(0, min(len(pads), int((t - 0.3) / 0.7 * len(pads)) + 1))] if t >= 0.3 else []
    ring = t >= 1.0
    px = bytearray(W * H)
    for y in range(H):
        dy = y - cy
        row = y * W
        for x in range(W):
            dx = x - cx
            d2 = dx * dx + dy * dy
            c = 1
            if d2 <= disc * disc:
                c = 2
                if ring and d2 >= (disc - 10) * (disc - 10):
                    c = 4
                for (px0, py0, rx, ry) in shown:
                    ex, ey = (x - px0) / rx, (y - py0) / ry
                    if ex * ex + ey * ey <= 1.0:
                        c = 3
                        break
            px[row + x] = c
    return px


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "src/shell/UfrmAbertura.gif"
    steps = 14
    data = bytearray(b"GIF89a")
    data += struct.pack("<HHBBB", W, H, 0xF3, 1, 0)  # global table of 16 colours
    for r, g, b in PALETTE:
        data += bytes((r, g, b))
    data += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"  # loop forever
    for i in range(steps):
        delay = 60 if i == steps - 1 else 8
        data += b"\x21\xF9\x04" + struct.pack("<BHBB", 0x04, delay, 0, 0)
        data += b"\x2C" + struct.pack("<HHHHB", 0, 0, W, H, 0)
        comp = lzw(frame(i, steps), 4)
        data += b"\x04"
        for k in range(0, len(comp), 255):
            chunk = comp[k : k + 255]
            data += bytes((len(chunk),)) + chunk
        data += b"\x00"
    data += b"\x3B"
    with open(path, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
