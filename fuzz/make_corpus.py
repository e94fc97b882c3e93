#!/usr/bin/env python3
"""Writes the seed corpus: byte 0 = variant (value mod 5) and modes (0x08 one-pass, 0x10 detection,
0x20 listing, 0x40 typed answers, 0x80 near the top of memory), bytes 1-2 = start address, then the image."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus")
os.makedirs(OUT, exist_ok=True)
hello = open(os.path.join(HERE, "..", "samples", "HELLO.BIN"), "rb").read()


def seed(name, flags, start, image):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(bytes([flags, start & 0xFF, start >> 8]) + bytes(image))


DETECT, ONE, LIST, TYPED, TOP = 0x10, 0x08, 0x20, 0x40, 0x80
for v in range(5):
    seed(f"hello-{v}", v | DETECT | LIST, 0xC000, hello)
    seed(f"hello-all-{v}", v, 0xC000, hello)
    seed(f"hello-one-{v}", v | ONE | LIST, 0xC000, hello)
seed("hello-typed", 1 | DETECT | TYPED, 0xC000, hello)
seed("hello-top", DETECT | TOP, 0, hello)
seed("empty", DETECT, 0x1000, b"")
seed("one-byte", DETECT, 0xFFFF, b"\x60")
seed("every-byte-jump", DETECT, 0x2000, b"\x4C\x00\x20" * 300)
seed("same-target", DETECT, 0x3000, b"\x20\x00\x30" * 200 + b"\x60")
# 61 nested calls: each routine calls the next before returning.
nested = bytearray()
for i in range(61):
    nested += bytes([0x20, (0x4000 + 4 * (i + 1)) & 0xFF, (0x4000 + 4 * (i + 1)) >> 8, 0x60])
seed("nested-61", DETECT, 0x4000, nested + b"\x60")
# Jumps directly after flow ends, in a chain.
chain = bytearray()
for i in range(100):
    here = 0x5000 + 4 * i
    chain += bytes([0x60, 0x4C, (here - 2) & 0xFF, (here - 2) >> 8])
seed("jump-after-end", DETECT, 0x5000, chain)
seed("branches-m", 3 | DETECT, 0x6000, bytes([0x07, 0x12, 0xFD, 0x23, 0xFE, 0x22, 0x34, 0xB2, 0x12, 0x60]))
seed("bits-c", 1 | DETECT, 0x7000, bytes([0x0F, 0x12, 0xFD, 0x8F, 0x12, 0xFA, 0x80, 0xFE, 0x7C, 0x00, 0x70]))
seed("text-data", DETECT, 0x8000, b"\x60HELLO\x00\"<\x0d\x0a" + bytes(range(256)))
seed("end-inside-instruction", DETECT, 0xFFFD, b"\x4C\x00")
