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
    out = bytearray(3)  # JMP to the main loop, placed after the routines
    data = bytearray()
    routines = []
    # Forward targets are patched once the routines are laid out.
    patches = []
    ops_zp = [0xA5, 0x85, 0x65, 0xE5, 0xC5, 0x25, 0x05, 0x45, 0xE6, 0xC6, 0xA6, 0x86, 0xA4, 0x84]
    ops_imm = [0xA9, 0xA2, 0xA0, 0xC9, 0x29, 0x09, 0x69, 0xE9]
    ops_abs = [0xAD, 0x8D, 0xBD, 0x9D, 0xB9, 0x99, 0xEE, 0xCE]
    ops_one = [0xE8, 0xC8, 0xCA, 0x88, 0x0A, 0x4A, 0x18, 0x38, 0xAA, 0xA8, 0x8A, 0x98, 0x48, 0x68]
    branches = [0x10, 0x30, 0x90, 0xB0, 0xD0, 0xF0]
    layers = 5  # routines call only the next layer down, as real programs nest a few levels deep
    while len(out) + len(data) < size - 64:
        start = len(out)
        layer = len(routines) % layers
        routines.append(base + start)
        starts = []  # instruction starts of this routine: loops branch back to one of them
        for _ in range(rng.randrange(8, 40)):
            starts.append(len(out))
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
                earlier = [a for a in starts[:-1] if len(out) + 2 - a <= 120]
                if earlier:
                    out += bytes([rng.choice(branches), (rng.choice(earlier) - len(out) - 2) & 0xFF])
                else:
                    out.append(0xEA)
            elif layer < layers - 1:
                patches.append((len(out) + 1, layer + 1))
                out += bytes([0x20, 0, 0])
        out.append(0x60)
        # Texts and tables go to a block after the code, as in many ROMs: pass 1 decodes every
        # byte as code, and data between routines would shift its instruction boundaries.
        if rng.random() < 0.3:
            data += rng.choice([b"SYNTAX ERROR", b"READY.", b"OUT OF MEMORY", b"BREAK", b"LOADING"]) + b"\x00"
        if rng.random() < 0.2:
            data += bytes(rng.randrange(256) for _ in range(rng.randrange(4, 32)))
    for p, callee_layer in patches:
        callees = routines[callee_layer::layers]
        t = rng.choice(callees) if rng.random() < 0.9 else 0xFF00 + rng.randrange(256)
        out[p], out[p + 1] = t & 0xFF, t >> 8
    # The main loop after the routines calls the top-level routines in turn; the data follows.
    entry = base + len(out)
    main = bytearray()
    for r in routines[0::layers]:
        main += bytes([0x20, r & 0xFF, r >> 8])
    main += bytes([0x4C, entry & 0xFF, entry >> 8])
    out[0:3] = bytes([0x4C, entry & 0xFF, entry >> 8])
    out += main + data
    out = out[:size] + bytes(max(0, size - len(out)))
    return bytes(out)


def jumps_image(size, base):
    """The worst case for the symbol lists: every instruction calls the same address."""
    return (bytes([0x20, base & 0xFF, base >> 8]) * (size // 3 + 1))[:size]
