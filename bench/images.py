#!/usr/bin/env python3
"""Makes the benchmark images: random bytes, and a realistic program with routines, tables and text."""
import random
import sys


def random_image(size, seed):
    rng = random.Random(seed)
    return bytes(rng.randrange(256) for _ in range(size))


def program_image(size, base, seed):
    """Routines that call each other, loop and branch, with tables and strings between them."""
    rng = random.Random(seed)
    out = bytearray()
    routines = []
    # Forward targets are patched once the routines are laid out.
    patches = []
    ops_zp = [0xA5, 0x85, 0x65, 0xE5, 0xC5, 0x25, 0x05, 0x45, 0xE6, 0xC6, 0xA6, 0x86, 0xA4, 0x84]
    ops_imm = [0xA9, 0xA2, 0xA0, 0xC9, 0x29, 0x09, 0x69, 0xE9]
    ops_abs = [0xAD, 0x8D, 0xBD, 0x9D, 0xB9, 0x99, 0xEE, 0xCE]
    ops_one = [0xE8, 0xC8, 0xCA, 0x88, 0x0A, 0x4A, 0x18, 0x38, 0xAA, 0xA8, 0x8A, 0x98, 0x48, 0x68]
    branches = [0x10, 0x30, 0x90, 0xB0, 0xD0, 0xF0]
    while len(out) < size - 64:
        start = len(out)
        routines.append(base + start)
        for _ in range(rng.randrange(8, 40)):
            kind = rng.random()
            if kind < 0.25:
                out += bytes([rng.choice(ops_zp), rng.randrange(256)])
            elif kind < 0.45:
                out += bytes([rng.choice(ops_imm), rng.randrange(256)])
            elif kind < 0.65:
                a = base + rng.randrange(size) if rng.random() < 0.5 else 0x0200 + rng.randrange(0x600)
                out += bytes([rng.choice(ops_abs), a & 0xFF, a >> 8])
            elif kind < 0.8:
                out.append(rng.choice(ops_one))
            elif kind < 0.9:
                back = max(-120, start - len(out) - 2)
                out += bytes([rng.choice(branches), (rng.randrange(back, 0) if back < 0 else 2) & 0xFF])
            else:
                patches.append(len(out) + 1)
                out += bytes([0x20, 0, 0])
        out.append(0x60)
        if rng.random() < 0.3:
            text = rng.choice([b"PRESS ANY KEY", b"SYNTAX ERROR", b"READY.", b"OUT OF MEMORY", b"LOADING"])
            out += text + b"\x00"
        if rng.random() < 0.2:
            out += bytes(rng.randrange(256) for _ in range(rng.randrange(4, 32)))
    for p in patches:
        t = rng.choice(routines) if rng.random() < 0.9 else 0xFF00 + rng.randrange(256)
        out[p], out[p + 1] = t & 0xFF, t >> 8
    # The start jumps into the first routines; the rest is reached through calls.
    first = bytearray([0x20, routines[1] & 0xFF, routines[1] >> 8, 0x4C, routines[0] & 0xFF, routines[0] >> 8])
    out[0:6] = first
    out = out[:size]
    out += bytes(size - len(out))
    return bytes(out)
