"""The code/data map of a linked image, read from ld65's debug file (--dbgfile)."""

import os
import re
import subprocess

import objfile

# Segments of cc65's C runtime and compiler output that hold instructions; every other
# segment (RODATA, DATA, INIT, EXEHDR, VECTORS, ...) holds data. Library modules carry no
# spans: their lines are read from their object files (library_lines).
CODE_SEGMENTS = {"CODE", "ONCE", "STARTUP", "LOWCODE"}

# An assembler line that stores data without giving its span a type (.res carries none).
STORAGE_LINE = re.compile(
    r"^\s*(?:[@A-Za-z_][\w@]*:)?\s*\.(res|byte|byt|word|addr|dbyt|dword|faraddr|asciiz|"
    r"lobytes|hibytes|bankbytes|align|incbin|tag)\b", re.IGNORECASE)

# Macros in this file write 740 instructions that ca65 cannot assemble; their bytes are code.
INSTRUCTION_MACROS = "m740.inc"

FIELD = re.compile(r'(\w+)=("(?:[^"\\]|\\.)*"|[^,]*)')

LINE_ASSEMBLER, LINE_MACRO = 0, 2


def read_records(path):
    """Every record of a debug file, grouped by kind, each a dict of its fields."""
    records = {}
    with open(path, encoding="latin-1") as text:
        for line in text:
            kind, _, rest = line.rstrip("\n").partition("\t")
            fields = {}
            for key, value in FIELD.findall(rest):
                fields[key] = value[1:-1] if value.startswith('"') else value
            records.setdefault(kind, []).append(fields)
    return records


def number(text):
    return int(text, 0)


def ids(text):
    return [int(part) for part in text.split("+")] if text else []


class SourceLines:
    """Source texts by file id, read on demand, for the lines a span comes from."""

    def __init__(self, files, folder):
        self.names = {int(f["id"]): f["name"] for f in files}
        self.folder = folder
        self.texts = {}

    def line(self, file_id, number_):
        if file_id not in self.texts:
            name = os.path.join(self.folder, self.names.get(file_id, ""))
            try:
                with open(name, encoding="latin-1") as text:
                    self.texts[file_id] = text.read().split("\n")
            except OSError:
                self.texts[file_id] = []
        lines = self.texts[file_id]
        return lines[number_ - 1] if 0 < number_ <= len(lines) else ""

    def basename(self, file_id):
        return os.path.basename(self.names.get(file_id, ""))


class LinkedImage:
    """The memory image inside ld65's output file with its code/data map."""

    def __init__(self, base, data, classes, segments, symbols):
        self.base = base          # address of the first byte
        self.data = data          # the bytes
        self.classes = classes    # one character per byte: "C" code, "D" data
        self.segments = segments  # name -> (address, size) of segments inside the image
        self.symbols = symbols    # name -> value


# Tables of routine addresses that ld65 itself writes (cc65's constructors, destructors and
# interruptors): data, though they lie in a code segment (ONCE on most targets).
LINKER_TABLES = ("CONSTRUCTOR", "DESTRUCTOR", "INTERRUPTOR")
EXPORT = re.compile(r"(\S+)\s+([0-9A-F]{6})\s+\w+")


def linker_tables(map_path):
    """(address, size) of each table of routine addresses that ld65 wrote, from the exports
    of its map file."""
    with open(map_path, encoding="latin-1") as text:
        exports = dict((name, int(value, 16)) for name, value in EXPORT.findall(text.read()))
    tables = []
    for kind in LINKER_TABLES:
        table, count = exports.get(f"__{kind}_TABLE__"), exports.get(f"__{kind}_COUNT__")
        if table is not None and count:
            tables.append((table, 2 * count))
    return tables


# A module of a library in the map file's module list, and one of its segments.
LIBRARY_MODULE = re.compile(r"^(\S+\.lib)\((\S+)\):$")
MODULE_SEGMENT = re.compile(r"^\s+(\w+)\s+Offs=([0-9A-F]+)\s+Size=([0-9A-F]+)")


def library_modules(map_path):
    """{(library, module): {segment: (offset in the segment, size)}} from the module list of
    ld65's map file."""
    with open(map_path, encoding="latin-1") as text:
        module_list = text.read().split("Segment list:")[0]
    modules, current = {}, None
    for line in module_list.split("\n"):
        named = LIBRARY_MODULE.match(line.strip())
        if named or line.endswith(":"):
            current = (named.group(1), named.group(2)) if named else None
            continue
        placed = MODULE_SEGMENT.match(line)
        if current and placed and int(placed.group(3), 16):
            modules.setdefault(current, {})[placed.group(1)] = (int(placed.group(2), 16),
                                                                int(placed.group(3), 16))
    return modules


def library_lines(map_path, folder, variant="0"):
    """(segment, offset, size, class) for each source line of the library modules linked in,
    read from their object files (taken out of the libraries into folder/lib)."""
    found = []
    for (library, module), placed in sorted(library_modules(map_path).items()):
        where = os.path.join(folder, "lib", os.path.basename(library))
        os.makedirs(where, exist_ok=True)
        if not os.path.exists(os.path.join(where, module)):
            subprocess.run(["ar65", "x", library, module], cwd=where, check=True,
                           capture_output=True)
        fragments = objfile.read_segments(os.path.join(where, module))
        for segment, (offset, size) in placed.items():
            lines = objfile.line_classes(fragments.get(segment, []), segment_class(segment),
                                         objfile.opcode_lengths(variant))
            if sum(fragment[1] for fragment in fragments.get(segment, [])) != size:
                raise ValueError(f"{library}({module}): {segment} does not match the map")
            found += [(segment, offset + start, length, cls) for start, length, cls in lines]
    return found


def segment_class(name):
    return "C" if name in CODE_SEGMENTS else "D"


def derive_image(dbg_path, output_path, skip_segments=(), source_folder=None,
                 to_end_of_file=False, map_path=None, variant="0"):
    """Cuts the memory image out of ld65's output and maps every byte as code or data.

    The image is the part of the output file whose segments all load at the file offset plus
    one bias (that of STARTUP, else CODE, else the first in the file); header segments named
    in skip_segments are left out; with to_end_of_file the image is the whole file (a single
    memory area with its fill before, between and behind the segments). Bytes take their
    segment's class, bytes outside every segment are data (fill); then the spans of the
    assembler lines decide, smaller spans over larger ones: a span with a data type, or from
    a storage directive, is data, any other span is code, and the lines of the 740
    instruction macros are code. The lines of library modules, which have no spans, are read
    from their object files (library_lines). Last, the address tables that ld65 wrote (named
    in the exports of its map file) are data.
    """
    records = read_records(dbg_path)
    folder = source_folder or os.path.dirname(os.path.abspath(dbg_path))
    out_name = os.path.basename(output_path)
    with open(output_path, "rb") as out:
        content = out.read()

    segments = {}
    for seg in records.get("seg", []):
        if os.path.basename(seg.get("oname", "")) != out_name:
            continue
        segments[int(seg["id"])] = (seg["name"], number(seg["start"]), number(seg["size"]),
                                    number(seg["ooffs"]))
    by_name = {name: (start, size, ooffs) for name, start, size, ooffs in segments.values()}
    main = by_name.get("STARTUP") or by_name.get("CODE") or min(
        by_name.values(), key=lambda seg: seg[2], default=None)
    if main is None:
        raise ValueError(f"{dbg_path}: no segment in {out_name}")
    bias = main[0] - main[2]
    inside = [(name, start, size, ooffs) for name, start, size, ooffs in segments.values()
              if size and start - ooffs == bias and name not in skip_segments]
    if to_end_of_file:
        low, high = 0, len(content)
    else:
        low = min(ooffs for _, _, _, ooffs in inside)
        high = max(ooffs + size for _, _, size, ooffs in inside)
    data = content[low:high]
    classes = bytearray(b"D" * len(data))

    placed = {}
    for seg_id, (name, start, size, ooffs) in segments.items():
        if size and low <= ooffs and ooffs + size <= high:
            placed[seg_id] = ooffs - low
            classes[ooffs - low:ooffs - low + size] = segment_class(name).encode() * size

    sources = SourceLines(records.get("file", []), folder)
    spans = {int(s["id"]): s for s in records.get("span", [])}
    decided = []  # (size, order, offset, class)
    for line in records.get("line", []):
        kind = int(line.get("type", "0"))
        if kind not in (LINE_ASSEMBLER, LINE_MACRO):
            continue
        file_id = int(line["file"])
        for span_id in ids(line.get("span", "")):
            span = spans[span_id]
            seg_id = int(span["seg"])
            if seg_id not in placed:
                continue
            offset = placed[seg_id] + number(span["start"])
            size = number(span["size"])
            if kind == LINE_MACRO and sources.basename(file_id) == INSTRUCTION_MACROS:
                decided.append((size, 2, offset, "C"))
            elif "type" in span or STORAGE_LINE.match(sources.line(file_id, int(line["line"]))):
                decided.append((size, 1, offset, "D"))
            else:
                decided.append((size, 0, offset, "C"))
    # Larger spans first, so that a line inside a macro or a statement has the last word;
    # on equal extent data beats code and the 740 macros beat both.
    for size, _, offset, cls in sorted(decided, key=lambda d: (-d[0], d[1])):
        classes[offset:offset + size] = cls.encode() * size

    if map_path:
        by_seg_name = {name: placed[seg_id] for seg_id, (name, _, _, _) in segments.items()
                       if seg_id in placed}
        for segment, offset, size, cls in library_lines(map_path, folder, variant):
            if segment in by_seg_name:
                start = by_seg_name[segment] + offset
                classes[start:start + size] = cls.encode() * size

    base = (low + bias) & 0xFFFF
    for address, size in linker_tables(map_path) if map_path else ():
        offset = address - base
        if 0 <= offset and offset + size <= len(classes):
            classes[offset:offset + size] = b"D" * size
    seg_places = {name: (base + placed[seg_id], size)
                  for seg_id, (name, _, size, _) in segments.items() if seg_id in placed}
    symbols = {s["name"]: number(s["val"]) for s in records.get("sym", []) if "val" in s}
    return LinkedImage(base, data, classes.decode(), seg_places, symbols)
