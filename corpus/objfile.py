"""The code/data lines of a library module, read from the fragments of its ca65 object file.

cc65's runtime library was assembled without debug information: its modules have no spans
in ld65's debug file, but their object files still hold, per segment, the fragments ca65
emitted, each with the line information of the source line that emitted it. ca65 emits an
instruction as one fragment when its operand is known at once (opcode and operand bytes
together), else as the opcode byte followed by one fragment for the operand (an expression,
or its value when known by the end of the module: a branch displacement, an equate). A data
directive emits one fragment per value (`.byte 1,2,3` three), a string or a known word as
one literal, an unknown word as one expression, and `.res` as a fill. So a source line whose fragments have exactly the shape
of one 6502 instruction was an instruction; anything else was data.

The reading is exact but for lines that happen to have an instruction's shape: a single
`.byte` of a one-byte opcode, `.byte` of a two-byte opcode and one more value, a `.word`
constant whose low byte is a two-byte opcode, a string of one to three letters that reads as
one instruction. A lone 16'00 (`.byte 0`) is
taken as data, not BRK.
"""

import struct

# Length of each documented NMOS 6502 opcode (cc65's 6502 targets are assembled for it).
_LENGTHS = {}
for _length, _codes in (
        (1, "08 0A 18 28 2A 38 40 48 4A 58 60 68 6A 78 88 8A 98 9A A8 AA B8 BA C8 CA D8 E8 "
            "EA F8"),
        (2, "01 05 06 09 10 11 15 16 21 24 25 26 29 30 31 35 36 41 45 46 49 50 51 55 56 61 "
            "65 66 69 70 71 75 76 81 84 85 86 90 91 94 95 96 A0 A1 A2 A4 A5 A6 A9 B0 B1 B4 "
            "B5 B6 C0 C1 C4 C5 C6 C9 D0 D1 D5 D6 E0 E1 E4 E5 E6 E9 F0 F1 F5 F6"),
        (3, "0D 0E 19 1D 1E 20 2C 2D 2E 39 3D 3E 4C 4D 4E 59 5D 5E 6C 6D 6E 79 7D 7E 8C 8D "
            "8E 99 9D AC AD AE B9 BC BD BE CC CD CE D9 DD DE EC ED EE F9 FD FE")):
    for _code in _codes.split():
        _LENGTHS[int(_code, 16)] = _length

# The targets of a CMOS processor (cx16, apple2enh: 65C02; supervision: 65SC02) have their
# libraries assembled for it: its new opcodes, and the 65C02's bit instructions (RMB, SMB: two
# bytes; BBR, BBS: three).
_CMOS_LENGTHS = dict(_LENGTHS)
for _length, _codes in (
        (1, "1A 3A 5A 7A DA FA"),
        (2, "04 12 14 32 34 52 64 72 74 80 89 92 B2 D2 F2"),
        (3, "0C 1C 3C 7C 9C 9E")):
    for _code in _codes.split():
        _CMOS_LENGTHS[int(_code, 16)] = _length
_BIT_LENGTHS = dict(_CMOS_LENGTHS)
for _row in range(16):
    _BIT_LENGTHS[_row << 4 | 0x07] = 2
    _BIT_LENGTHS[_row << 4 | 0x0F] = 3


def opcode_lengths(variant):
    """The opcode lengths for a variant answer: 0 (6502), C (65C02), S (65SC02)."""
    return {"C": _BIT_LENGTHS, "S": _CMOS_LENGTHS}.get(variant, _LENGTHS)

LITERAL, EXPRESSION, FILL = "L", "E", "F"


def _var(data, pos):
    """A number in the object file's variable-length form: 7 bits a byte, low first."""
    value = shift = 0
    while True:
        byte = data[pos]
        pos += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if not byte & 0x80:
            return value, pos


def _skip_expression(data, pos):
    """Steps over an expression tree: a node, then its left and right subtrees; a leaf (high
    bit set) holds a 4-byte literal or one number (symbol, section, ...)."""
    node = data[pos]
    pos += 1
    if node == 0:
        return pos
    if node & 0x80:
        return pos + 4 if node == 0x81 else _var(data, pos)[1]
    return _skip_expression(data, _skip_expression(data, pos))


def _string_pool(data, offset):
    count, pos = _var(data, offset)
    strings = []
    for _ in range(count):
        length, pos = _var(data, pos)
        strings.append(data[pos:pos + length].decode("latin-1"))
        pos += length
    return strings


def read_segments(path):
    """{segment name: [(kind, size, bytes or None, line infos)]} of a ca65 object file."""
    with open(path, "rb") as f:
        data = f.read()
    header = struct.unpack_from("<IHH22I", data, 0)
    if header[0] != 0x616E7A55:
        raise ValueError(f"{path}: not a ca65 object file")
    seg_offset, pool_offset = header[7], header[17]
    names = _string_pool(data, pool_offset)
    count, pos = _var(data, seg_offset)
    segments = {}
    for _ in range(count):
        pos += 4  # size of the record
        name, pos = _var(data, pos)
        _, pos = _var(data, pos)  # flags
        _, pos = _var(data, pos)  # size
        _, pos = _var(data, pos)  # alignment
        pos += 1  # address size
        fragments_count, pos = _var(data, pos)
        fragments = []
        for _ in range(fragments_count):
            kind = data[pos]
            pos += 1
            if kind == 0x00:
                size, pos = _var(data, pos)
                fragment = [LITERAL, size, data[pos:pos + size]]
                pos += size
            elif kind & 0xF8 in (0x08, 0x10):
                fragment = [EXPRESSION, kind & 0x07, None]
                pos = _skip_expression(data, pos)
            elif kind == 0x20:
                size, pos = _var(data, pos)
                fragment = [FILL, size, None]
            else:
                raise ValueError(f"{path}: unknown fragment type {kind:#x}")
            infos, pos = _var(data, pos)
            lines = []
            for _ in range(infos):
                info, pos = _var(data, pos)
                lines.append(info)
            fragments.append(tuple(fragment + [tuple(lines)]))
        segments[names[name]] = fragments
    return segments


def _instruction(fragments, at, lengths):
    """(fragments taken, strong) for one instruction at fragments[at], or (0, False). Strong
    is a shape that no data line has: a three-byte instruction written as its opcode byte and
    a two-byte operand, an opcode byte and an expression, or three bytes in one literal that
    are not all printable (a string of three letters has that shape too)."""
    kind, size, content, _ = fragments[at]
    if kind != LITERAL or not content or content[0] == 0x00:
        return 0, False
    length = lengths.get(content[0])
    if length is None:
        return 0, False
    if size == length:
        return 1, length == 3 and not all(0x20 <= byte < 0x7F for byte in content)
    if size == 1 and at + 1 < len(fragments):
        kind2, size2, _, _ = fragments[at + 1]
        if size2 == length - 1 and kind2 in (EXPRESSION, LITERAL):
            return 2, length == 3 or kind2 == EXPRESSION
    return 0, False


def _read_line(fragments, repeated, lengths):
    """(instruction-shaped, strong) for a line's fragments: one instruction, or for a line
    that a macro or a repeat expanded (more than one line information) several one after
    the other."""
    at, strong = 0, False
    while at < len(fragments):
        taken, sure = _instruction(fragments, at, lengths)
        if not taken:
            return False, False
        at += taken
        strong = strong or sure
        if not repeated:
            return at == len(fragments), strong
    return True, strong


def _lines(fragments):
    """(offset, size, fragments) of each source line, in order; fragments without line
    information are left out."""
    offset = start = 0
    while start < len(fragments):
        lines = fragments[start][3]
        end = start
        while end < len(fragments) and fragments[end][3] == lines:
            end += 1
        size = sum(fragment[1] for fragment in fragments[start:end])
        if lines:
            yield offset, size, fragments[start:end]
        offset += size
        start = end


def line_classes(fragments, segment_class, lengths=_LENGTHS):
    """(offset, size, "C" or "D") for each source line of a module's part of a segment, in
    order.

    A line that cannot be an instruction is data. The lines that can all are code when one
    of them has a shape that only an instruction has; otherwise (single bytes, pairs of
    bytes, short strings) they keep the segment's class: a table of one byte a line in a
    data segment stays data, and the code of a code segment stays code."""
    read = [(offset, size, _read_line(group, len(group[0][3]) > 1, lengths))
            for offset, size, group in _lines(fragments)]
    code = any(strong for _, _, (_, strong) in read)
    return [(offset, size, "C" if shaped and code else segment_class if shaped else "D")
            for offset, size, (shaped, _) in read]
